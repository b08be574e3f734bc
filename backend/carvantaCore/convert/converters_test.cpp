// The six converters on small hand-made files: what each option, column and
// matrix becomes, and the files each refuses.
#include "carvantaCore/convert/converters.h"

#include <gtest/gtest.h>

#include "carvantaCore/convert/convertTestSupport.h"
#include "carvantaCore/convert/convertX.h"
#include "carvantaCore/convert/legacyReader.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
using testing::outcome;

// The converter's mapping of a text (not validated), or its failure.
Json converted(Converter converter, const std::string& text) { return converter(parse(text, "x"), "x", "x.X"); }

// Runs the conversion only for its outcome and drops the mapping. The result is "ok" when nothing
// was thrown, otherwise the error's kind and message, such as "LookupError: x.X: no table
// SOURCES"; the tests compare that whole text.
std::string failureOf(Converter converter, const std::string& text) {
  return outcome([&] { converted(converter, text); });
}

// Two sources and two destinations, so a full matrix after them has two rows (S1, S2) and two
// columns (D1, D2). The text holds no type line, which each test puts in front, and it ends in a
// line break so that a matrix header can follow directly.
const std::string TPP_TABLES =
    "SOURCES\n2\nID\tx\ty\tSupply\nS1\t8\t50\t10\nS2\t9\t51\tM\n"
    "DESTINATIONS\n2\nID\tx\ty\tDemand\nD1\t8.5\t50\t5\nD2\t9.5\t51\t7\n";

// A network is expected only when a matrix says something that plain costs can't: an M among the
// costs, a capacity or a fixed cost. Its edges then list the pairs that are not blocked, row by
// row.
TEST(ConvertTppx, MatricesDecideTheNetworkOfConnections) {
  struct Case {
    const char* why;
    const char* matrices;
    const char* edges;  // the edges of "connections", or "none"
  };
  // M means something different in each matrix: in COSTS it removes the pair, in CAPACITIES it
  // leaves the edge without a limit, and in FIXEDCOSTS it is kept as the value "M". In the
  // blocked-pair case three of the four costs are M, so only S2 to D2 is left, although the other
  // two matrices are full.
  const Case cases[] = {
      {"costs without M and no other matrix", "COSTS\n1\t2\n3\t4\n", "none"},
      {"one M blocks one pair", "COSTS\n1\tM\n3\t4\n",
       R"([{"from":"S1","to":"D1"},{"from":"S2","to":"D1"},{"from":"S2","to":"D2"}])"},
      {"capacities alone; M gives no capacity", "CAPACITIES\n5\tM\n6\t7\n",
       R"([{"from":"S1","to":"D1","capacity":5},{"from":"S1","to":"D2"},{"from":"S2","to":"D1","capacity":6},)"
       R"({"from":"S2","to":"D2","capacity":7}])"},
      {"fixed costs: 0 gives none, M is written", "FIXEDCOSTS\n0\tM\n2,5\t3\n",
       R"([{"from":"S1","to":"D1"},{"from":"S1","to":"D2","fixedCost":"M"},{"from":"S2","to":"D1","fixedCost":2.5},)"
       R"({"from":"S2","to":"D2","fixedCost":3}])"},
      {"a blocked pair gets no edge whatever the other matrices hold",
       "COSTS\nM\tM\nM\t1\nCAPACITIES\n5\t5\n5\t5\nFIXEDCOSTS\n1\t1\n1\t1\n",
       R"([{"from":"S2","to":"D2","capacity":5,"fixedCost":1}])"},
      {"an empty matrix counts as none", "CAPACITIES\n\nCOSTS\n1\t2\n", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Json s = converted(convertTppx, "TPPX 1\n" + TPP_TABLES + c.matrices);
    // "none" is a marker of this table, not a converter result. It stands for an empty "networks"
    // object and a problem without the "network" key.
    if (std::string(c.edges) == "none") {
      EXPECT_EQ(s["networks"], Json::object());
      EXPECT_FALSE(s["problems"][0].contains("network"));
    } else {
      EXPECT_EQ(s["networks"]["connections"]["directed"], true);
      // Comparing the dumped text also fixes the order of the edges and of the keys within each
      // edge, so a converter that writes the same data in another order fails here.
      EXPECT_EQ(s["networks"]["connections"]["edges"].dump(), c.edges);
      EXPECT_EQ(s["problems"][0]["network"], "connections");
    }
  }
  // The M in the first row makes a network necessary, so each pair's cost is looked up. The second
  // row holds only the 3, and the message counts rows and columns from 1.
  EXPECT_EQ(failureOf(convertTppx, "TPPX 1\n" + TPP_TABLES + "COSTS\n1\tM\n3\n"),
            "LookupError: x.X: matrix COSTS has no entry in row 2, column 2");
  // Without a network the shapes of the matrices are never looked at.
  EXPECT_EQ(failureOf(convertTppx, "TPPX 1\n" + TPP_TABLES + "COSTS\n1\n"), "ok");
}

// Parameters whose option is missing are left out, except for objSense and matrixMode, which are
// there even without any option.
TEST(ConvertTppx, OptionsBecomeParameters) {
  struct Case {
    const char* options;
    const char* parameters;
  };
  // Bottleneck overrides the MAX of ObjectiveSense and gives minimax. The reader collects repeated
  // SubjectTo lines in one list, so all of them count; SupplyRanges and Capacities add no
  // parameter. Of the Blocking text "2,5   M  9" the first two words become minBlock 2.5 and
  // maxBlock "M", and the 9 is ignored. An empty Blocking counts as not given.
  const Case cases[] = {
      {"", R"({"objSense":"min","matrixMode":"distances"})"},
      {"ObjectiveSense\tMAX\n", R"({"objSense":"max","matrixMode":"distances"})"},
      {"ObjectiveSense\tMAX\nType\tBottleneck\n", R"({"objSense":"minimax","matrixMode":"distances"})"},
      {"SubjectTo\tSingleSource\nSubjectTo\tDemandRanges\nSubjectTo\tSupplyRanges Capacities\n",
       R"({"objSense":"min","matrixMode":"distances","useDemandRanges":true,"isSingleSource":true})"},
      {"KeyFigure\tVarAndFixedCosts\nBlocking\t2,5   M  9\n",
       R"({"objSense":"min","matrixMode":"distances","useFixedCosts":true,"minBlock":2.5,"maxBlock":"M"})"},
      {"Blocking\t\n", R"({"objSense":"min","matrixMode":"distances"})"},
  };
  for (const Case& c : cases) {
    // The options must come before the tables, because the SOURCES header ends the OPTIONS
    // section. With no options the section is simply empty. The std::string is needed because two
    // C strings can't be joined with +.
    const Json s = converted(convertTppx, std::string("TPPX 1\nOPTIONS\n") + c.options + TPP_TABLES);
    EXPECT_EQ(s["problems"][0]["parameters"].dump(), c.parameters) << c.options;
  }
  // A single value is an error, unlike the empty option in the last case above.
  EXPECT_EQ(failureOf(convertTppx, "TPPX 1\nOPTIONS\nBlocking\t2\n" + TPP_TABLES),
            "ValueError: option Blocking: two values expected, not '2'");
  // A table with 0 rows is accepted as present, so the failure is about DESTINATIONS, which is not
  // in the text at all.
  EXPECT_EQ(failureOf(convertTppx, "TPPX 1\nSOURCES\n0\nID\tx\ty\n"), "LookupError: x.X: no table DESTINATIONS");
}

// The three rows share the id S and lie at the same place, the last one only up to a difference of
// 0.0000001 in y. They become one node that keeps the first coordinates, written as y before x,
// and gathers the roles of both tables.
TEST(ConvertTppx, TwoRowsOfOnePlaceAreOneNodeButTwoRowsOfTheMatrix) {
  const Json s = converted(convertTppx,
                           "TPPX 1\nSOURCES\n2\nID\tx\ty\tSupply\tMinSupply\nS\t8\t50\t1\t0\nS\t8\t50\t2\n"
                           "DESTINATIONS\n1\nID\tx\ty\tDemand\nS\t8\t50.0000001\t3\n"
                           "CAPACITIES\n4\n5\n");
  // The later row's quantities win; its empty MinSupply cell holds none and keeps the first one's.
  EXPECT_EQ(s["nodes"].dump(), R"([{"id":"S","name":"S","coordinates":[50.0,8.0],"roles":["supplier","customer"],)"
                               R"("supply":2,"minSupply":0,"demand":3}])");
  // Matrix rows follow the rows of SOURCES and not the merged nodes, so both capacities survive as
  // two parallel edges from S to S.
  EXPECT_EQ(s["networks"]["connections"]["edges"].dump(),
            R"([{"from":"S","to":"S","capacity":4},{"from":"S","to":"S","capacity":5}])");
}

// Each problem type has its own set of parameters, and an unknown or missing Type is refused.
TEST(ConvertDlpx, TheTypeDecidesTheKindAndItsParameters) {
  // A stands in both tables at the same place, so it must come out as one node with two roles. B
  // is only a source.
  const std::string tables =
      "SOURCES\n2\nName\tx\ty\tSupply\nA\t8\t50\tM\nB\t9\t51\t5\nDESTINATIONS\n1\nName\tx\ty\nA\t8\t50\n";
  struct Case {
    const char* options;
    const char* problem;  // or the failure
  };
  // Type names are matched with their exact capitals, so "p-median" fails although P-Median is
  // known. NrOfSources becomes p. For the covering problem the Capacitated option leaves no trace,
  // while useFixedCosts is set without any option.
  const Case cases[] = {
      {"Type\tWLP\n",
       R"({"name":"x","type":"wlp","parameters":{"matrixMode":"distances","maxSolvingTime":null,"isCapacitated":false}})"},
      {"Type\tP-Centre\nNrOfSources\t2\nDemandWeighted\tyes\nMaxSolvingTime\t10\n",
       R"({"name":"x","type":"pcentre","parameters":{"matrixMode":"distances","maxSolvingTime":10,"p":2,)"
       R"("isCapacitated":false,"isDemandWeighted":true}})"},
      {"Type\tMaximal-Covering-Location\nCapacitated\tY\nCoveringRadius\t2,5\n",
       R"({"name":"x","type":"mcp","parameters":{"matrixMode":"distances","maxSolvingTime":null,"radius":2.5,)"
       R"("maxSrcCost":null,"useFixedCosts":true}})"},
      {"Type\tp-median\n",
       "LookupError: x.X: unknown Type 'p-median' - known are WLP, P-Median, P-Centre, "
       "Maximal-Covering-Location"},
      {"", "LookupError: x.X: no option Type"},
  };
  for (const Case& c : cases) {
    std::string got;
    // The assignment to got happens only if the conversion succeeds, so one table can hold
    // expected problems and expected failures side by side.
    const std::string failure = outcome([&] {
      got = converted(convertDlpx, std::string("DLPX 1\nOPTIONS\n") + c.options + tables)["problems"][0].dump();
    });
    EXPECT_EQ(failure == "ok" ? got : failure, c.problem) << c.options;
  }
  // The Supply of a source arrives as the node's "capacity", with M kept as text. A has no
  // quantity from DESTINATIONS, since that table has no such column.
  const Json s = converted(convertDlpx, "DLPX 1\nOPTIONS\nType\tWLP\n" + tables);
  EXPECT_EQ(s["nodes"].dump(), R"([{"id":"A","name":"A","coordinates":[50.0,8.0],"roles":["candidate","customer"],)"
                               R"("capacity":"M"},{"id":"B","name":"B","coordinates":[51.0,9.0],"roles":["candidate"],)"
                               R"("capacity":5}])");
}

// The sources are only counted and asked for their capacities: p is the number of rows in SOURCES,
// and the nodes come from DESTINATIONS alone.
TEST(ConvertClpx, SourcesGivePAndTheCapacities) {
  struct Case {
    const char* sources;  // the SOURCES table
    const char* parameters;
  };
  // Equal capacities shrink to one number: 10, 10.0 and 10 compare equal and give 10, while 10,
  // 20, 10 stays a list in row order. Without a Capacity column the result is null, but with the
  // column and no rows it is an empty list.
  const Case cases[] = {
      {"3\nName\tCapacity\nA\t10\nB\t10.0\nC\t10\n",
       R"({"p":3,"isCapacitated":true,"isDemandWeighted":false,"capacities":10})"},
      {"3\nName\tCapacity\nA\t10\nB\t20\nC\t10\n",
       R"({"p":3,"isCapacitated":true,"isDemandWeighted":false,"capacities":[10,20,10]})"},
      {"2\nName\nA\nB\n", R"({"p":2,"isCapacitated":true,"isDemandWeighted":false,"capacities":null})"},
      {"0\nName\tCapacity\n", R"({"p":0,"isCapacitated":true,"isDemandWeighted":false,"capacities":[]})"},
  };
  // A cost factor of 1 is left out of the node, whether written 1 or 1.0, and so is an empty cell.
  // Only the 2,5 of C is kept, read with a decimal comma as 2.5.
  const std::string destinations =
      "DESTINATIONS\n4\nName\tx\ty\tCostFactor\nA\t8\t50\t1\nB\t8\t51\t1.0\nC\t8\t52\t2,5\nD\t8\t53\t\n";
  for (const Case& c : cases) {
    const Json s = converted(convertClpx, std::string("CLPX 1\nOPTIONS\nType\tP-Median\nCapacitated\tj\nSOURCES\n") +
                                              c.sources + destinations);
    EXPECT_EQ(s["problems"][0]["parameters"].dump(), c.parameters) << c.sources;
    EXPECT_EQ(s["nodes"].size(), 4u);  // no node for a source
    EXPECT_FALSE(s["nodes"][0].contains("costFactor"));
    EXPECT_FALSE(s["nodes"][1].contains("costFactor"));
    EXPECT_EQ(s["nodes"][2]["costFactor"], 2.5);
    EXPECT_FALSE(s["nodes"][3].contains("costFactor"));
  }
  EXPECT_EQ(failureOf(convertClpx, "CLPX 1\nOPTIONS\nType\tP-Median\n" + destinations),
            "LookupError: x.X: no table SOURCES");
}

// The problem is a shortest path when one node has volume 1, one has -1 and the others have 0.
// Other volumes give a min-cost flow, such as 2 and -2, two units from two nodes, or a 1 without
// its -1.
TEST(ConvertNwfx, VolumesGiveRolesAndTheShortestPathCase) {
  struct Case {
    const char* volumes;  // the Volume cells of nodes A, B, C, D
    const char* type;
  };
  const Case cases[] = {
      {"1 0 0 -1", "shortestpath"}, {"1.0 -1", "shortestpath"}, {"2 -2", "mincostflow"},
      {"1 1 -1 -1", "mincostflow"}, {"1", "mincostflow"},       {"-1 1", "shortestpath"},
  };
  for (const Case& c : cases) {
    std::string nodes;
    int n = 0;
    std::string volumes = c.volumes;
    // Cuts the volumes at single blanks. The last piece has no blank after it, so end is set to
    // the text's length; start then goes one past it and the loop stops.
    for (std::size_t start = 0; start < volumes.size();) {
      std::size_t end = volumes.find(' ', start);
      if (end == std::string::npos) end = volumes.size();
      // Names run from A and y grows from 50 with each row, so no two nodes share a place and none
      // are merged. The text "1 0 0 -1" gives A to D at 50 to 53.
      nodes += std::string(1, static_cast<char>('A' + n)) + "\t8\t" + std::to_string(50 + n) + "\t" +
               volumes.substr(start, end - start) + "\n";
      ++n;
      start = end + 1;
    }
    // EDGES has to be present even with 0 rows, since a missing table is an error of its own.
    const Json s = converted(
        convertNwfx, "NWFX 1\nNODES\n" + std::to_string(n) + "\nID\tx\ty\tVolume\n" + nodes + "EDGES\n0\nFrom\tTo\n");
    const Json& problem = s["problems"][0];
    EXPECT_EQ(problem["type"], c.type) << c.volumes;
    EXPECT_EQ(problem["network"], "network");
    if (std::string(c.type) == "shortestpath") {
      // The unit leaves the node with the positive volume, whatever the row order: for "-1 1" the
      // path starts at B and ends at A.
      EXPECT_EQ(problem["parameters"]["startNode"], c.volumes[0] == '-' ? "B" : "A") << c.volumes;
      EXPECT_EQ(problem["parameters"]["endNode"], c.volumes[0] == '-' ? "A" : (n == 2 ? "B" : "D")) << c.volumes;
    } else {
      EXPECT_EQ(problem["parameters"].dump(), R"({"matrixMode":"distances"})");
    }
  }
}

TEST(ConvertNwfx, CapacitiesOfNodesAndEdges) {
  // A occurs twice, first with volume -5 and then with 1, so it is customer and supplier at once.
  // In the first row MinCap 0 and MaxCap M give no limits, and the second row sets 1 and 3. B has
  // an empty volume and C a volume of 0, and both become transit nodes.
  const Json s = converted(convertNwfx,
                           "NWFX 1\nNODES\n4\nID\tx\ty\tVolume\tMinCap\tMaxCap\n"
                           "A\t8\t50\t-5\t0\tM\nB\t8\t51\t\t2\t0\nC\t8\t52\t0\t\t7\nA\t8\t50\t1\t1\t3\n"
                           "EDGES\n3\nFrom\tTo\tMaxCap\tMinCap\nA\tB\tM\t0\nB\tC\t0\t1,5\n C \tA\t4\t\n");
  EXPECT_EQ(s["nodes"].dump(),
            R"([{"id":"A","name":"A","coordinates":[50.0,8.0],"roles":["customer","supplier"],"demand":5,)"
            R"("supply":1,"minCap":1,"maxCap":3},)"
            R"({"id":"B","name":"B","coordinates":[51.0,8.0],"roles":["transit"],"minCap":2},)"
            R"({"id":"C","name":"C","coordinates":[52.0,8.0],"roles":["transit"],"maxCap":7}])");
  // A MaxCap of 0 is kept on an edge as capacity 0, whereas on node B above it gave no maxCap. M
  // again means no limit, a MinCap of 0 or an empty cell gives no minFlow, and the blanks around C
  // are trimmed before the node is looked up.
  EXPECT_EQ(s["networks"].dump(),
            R"({"network":{"directed":true,"edges":[{"from":"A","to":"B"},{"from":"B","to":"C","capacity":0,)"
            R"("minFlow":1.5},{"from":"C","to":"A","capacity":4}]}})");
  // One place with volumes 1 and -1 is both ends of the shortest path.
  EXPECT_EQ(s["problems"][0]["type"], "mincostflow");

  // Stops right after the tab before the Volume cell, so each check below adds its own volume and
  // the EDGES table.
  const std::string nodes = "NWFX 1\nNODES\n1\nID\tx\ty\tVolume\nA\t8\t50\t";
  // The most negative 64-bit volume is a demand of 2^63, not one of its own sign.
  EXPECT_EQ(converted(convertNwfx, nodes + "-9223372036854775808\nEDGES\n0\nFrom\tTo\n")["nodes"][0]["demand"],
            Json(9223372036854775808.0));
  EXPECT_EQ(failureOf(convertNwfx, nodes + "much\nEDGES\n0\nFrom\tTo\n"),
            "ValueError: x.X NODES row 1: Volume 'much' is not a number");
  // M is accepted for capacities, but a volume has to be a real number because its sign decides
  // the node's role.
  EXPECT_EQ(failureOf(convertNwfx, nodes + "M\nEDGES\n0\nFrom\tTo\n"),
            "ValueError: x.X NODES row 1: Volume 'M' is not a number");
  // Both ends of an edge must name a row of NODES; here only A exists.
  EXPECT_EQ(failureOf(convertNwfx, nodes + "1\nEDGES\n1\nFrom\tTo\nA\tZ\n"),
            "ValueError: x.X EDGES row 1: unknown node Z");
  EXPECT_EQ(failureOf(convertNwfx, nodes + "1\nEDGES\n1\nFrom\nA\n"), "LookupError: x.X EDGES row 1: no column To");
  EXPECT_EQ(failureOf(convertNwfx, nodes + "1\n"), "LookupError: x.X: no table EDGES");
}

// The tour type follows from which ends are fixed: both on one node is round, two different nodes
// is path, only a start is open, only an end is openStart, and none is free.
TEST(ConvertTspx, StartAndDestinationGiveTheTourType) {
  struct Case {
    const char* options;
    const char* parameters;
  };
  // OpenTsp with the same start and destination drops the destination, since keeping it would
  // describe a round tour. The text _Open stands for an end that is not fixed and becomes null.
  // The spelling "cpp" does not select the postman, so that file is still converted as a tsp.
  const Case cases[] = {
      {"StartNode\tA\nDestNode\tA\n", R"({"matrixMode":"distances","startNode":"A","endNode":"A","tourType":"round"})"},
      {"ProblemType\tOpenTsp\nStartNode\tA\nDestNode\tA\n",
       R"({"matrixMode":"distances","startNode":"A","endNode":null,"tourType":"open"})"},
      {"ProblemType\tOpenTsp\nStartNode\tA\nDestNode\tB\n",
       R"({"matrixMode":"distances","startNode":"A","endNode":"B","tourType":"path"})"},
      {"StartNode\tA\nDestNode\t_Open\n",
       R"({"matrixMode":"distances","startNode":"A","endNode":null,"tourType":"open"})"},
      {"StartNode\t_Open\nDestNode\tB\n",
       R"({"matrixMode":"distances","startNode":null,"endNode":"B","tourType":"openStart"})"},
      {"ProblemType\tcpp\n", R"({"matrixMode":"distances","startNode":null,"endNode":null,"tourType":"free"})"},
  };
  const std::string nodes = "NODES\n2\nID\tx\ty\nA\t8\t50\nB\t9\t51\n";
  for (const Case& c : cases) {
    const Json s = converted(convertTspx, std::string("TSPX 1\nOPTIONS\n") + c.options + nodes);
    EXPECT_EQ(s["problems"][0]["type"], "tsp") << c.options;
    EXPECT_EQ(s["problems"][0]["parameters"].dump(), c.parameters) << c.options;
  }
}

TEST(ConvertTspx, EdgesActiveFlagsAndThePostman) {
  // The flag is trimmed and its case ignored, so " FALSE " switches A off, as n does for C. The 0
  // of B does not count as inactive, and no "active" key is written for it.
  const std::string nodes = "NODES\n3\nID\tx\ty\tActive\nA\t8\t50\t FALSE \nB\t9\t51\t0\nC\t9\t52\tn\n";
  const std::string edges = "EDGES\n2\nFrom\tTo\tType\nA\tB\td\nB\tC\tU\n";
  // The option value "edges" ties the problem to the network and asks for shortest paths over it.
  // Type d marks a single edge as directed inside an undirected network, and U adds nothing.
  const Json tsp = converted(convertTspx, "TSPX 1\nOPTIONS\nDistMatrixMode\tedges\n" + nodes + edges);
  EXPECT_EQ(tsp["nodes"][0]["active"], false);
  EXPECT_FALSE(tsp["nodes"][1].contains("active"));
  EXPECT_EQ(tsp["nodes"][2]["active"], false);
  EXPECT_EQ(tsp["networks"].dump(),
            R"({"network":{"directed":false,"edges":[{"from":"A","to":"B","directed":true},{"from":"B","to":"C"}]}})");
  EXPECT_EQ(tsp["problems"][0]["network"], "network");
  EXPECT_EQ(tsp["problems"][0]["networkMode"], "shortestPaths");

  // Without DistMatrixMode the edges are still converted and stored, but the problem does not
  // refer to them.
  const Json noMode = converted(convertTspx, "TSPX 1\n" + nodes + edges);
  EXPECT_FALSE(noMode["problems"][0].contains("network"));
  EXPECT_EQ(noMode["networks"]["network"]["edges"].size(), 2u);
  // The reverse case: the mode asks for edges, but with no EDGES table there is nothing to refer
  // to, so neither network nor reference is written.
  const Json noEdges = converted(convertTspx, "TSPX 1\nOPTIONS\nDistMatrixMode\tedges\n" + nodes);
  EXPECT_EQ(noEdges["networks"], Json::object());
  EXPECT_FALSE(noEdges["problems"][0].contains("network"));

  // The postman refers to the network without DistMatrixMode. Unlike in the tsp, _Open is passed
  // on as the startNode text, and DestNode is left out.
  const Json cpp =
      converted(convertTspx, "TSPX 1\nOPTIONS\nProblemType\tCpp\nStartNode\t_Open\nDestNode\tC\n" + nodes + edges);
  EXPECT_EQ(cpp["problems"][0].dump(),
            R"({"name":"x","type":"cpp","parameters":{"matrixMode":"distances","startNode":"_Open"},)"
            R"("network":"network"})");
  // A postman file with no edges is skipped rather than reported as broken, so the kind is
  // SkipFile and not an error.
  EXPECT_EQ(failureOf(convertTspx, "TSPX 1\nOPTIONS\nProblemType\tCpp\n" + nodes + "EDGES\n0\nFrom\tTo\n"),
            "SkipFile: Cpp without edges");
  // Edges are checked although this problem would not use them, because DistMatrixMode is not set.
  EXPECT_EQ(failureOf(convertTspx, "TSPX 1\n" + nodes + "EDGES\n1\nFrom\tTo\nA\tD\n"),
            "ValueError: x.X EDGES row 1: unknown node D");
  EXPECT_EQ(failureOf(convertTspx, "TSPX 1\nOPTIONS\n"), "LookupError: x.X: no table NODES");
}

TEST(ConvertVrpx, WindowsServiceTimesTheDepotAndTheLimits) {
  // D has quotes around its id to show that they are removed. D and E have windows from 0 to
  // 2147483647 and to 4294967296, which both count as no window. C has an empty start, which is
  // read as 0.
  const std::string nodes =
      "NODES\n4\nID\tx\ty\tDemand\tService time\tStart TW\tEnd TW\n"
      "\"D\"\t8\t50\t9\t5\t0\t2147483647\n"
      "A\t8\t51\t1\t0\t480\t1020\n"
      "C\t8\t53\t3\t3\t\t600\n"
      "E\t8\t54\t4\t0\t0\t4294967296\n";
  // MaxTime is hours and minutes with blanks allowed, and minutes above 59 carry over: 8 : 90
  // gives 8 * 60 + 90 = 570. The speed of 0 leaves averageSpeed out of the matrix.
  const Json s = converted(convertVrpx,
                           "VRPX 1\nOPTIONS\nDepot\t \"D\" \nCapacity\t10\nWithMaxTime\tYes\n"
                           "MaxTime\t 8 : 90 \nWithMaxLength\tj\nMaxLength\t12,5\nAvgVehicleSpeed\t0\n" +
                               nodes);
  EXPECT_EQ(s["units"].dump(), R"({"distance":"km","time":"min"})");
  EXPECT_EQ(s["matrix"].dump(), R"({"travelmode":"car"})");
  EXPECT_EQ(s["nodes"][0]["roles"], Json::array({"depot"}));
  // The depot's demand of 9 is dropped, but its service time of 5 is kept.
  EXPECT_FALSE(s["nodes"][0].contains("demand"));
  EXPECT_EQ(s["nodes"][0]["serviceTime"], 5);
  EXPECT_FALSE(s["nodes"][0].contains("timeWindow"));
  EXPECT_EQ(s["nodes"][1]["timeWindow"].dump(), "[480,1020]");
  EXPECT_FALSE(s["nodes"][1].contains("serviceTime"));
  EXPECT_EQ(s["nodes"][2]["timeWindow"].dump(), "[0,600]");
  EXPECT_FALSE(s["nodes"][3].contains("timeWindow"));
  // No option gives the number of vehicles, so it is one for each node besides the depot: 4 - 1 =
  // 3.
  EXPECT_EQ(s["vehicles"].dump(), R"([{"id":"V","capacity":10,"count":3,"depot":"D"}])");
  // The windows found in the nodes do not switch useTimeWindows on; it stays false here.
  EXPECT_EQ(s["problems"][0]["parameters"].dump(),
            R"({"useTimeWindows":false,"maxSolvingTime":null,"maxTime":570,"maxDist":12.5})");

  const std::string plain = "NODES\n1\nID\tx\ty\nD\t8\t50\n";
  // "late" is no valid time, yet the conversion succeeds, because MaxTime is read only when
  // WithMaxTime is true.
  const Json speed = converted(convertVrpx, "VRPX 1\nOPTIONS\nDepot\tD\nAvgVehicleSpeed\t40\nMaxTime\tlate\n" + plain);
  EXPECT_EQ(speed["matrix"]["averageSpeed"], 40);
  EXPECT_EQ(speed["problems"][0]["parameters"].dump(), R"({"useTimeWindows":false,"maxSolvingTime":null})");
  // The depot is the only node, so the count is 0.
  EXPECT_EQ(speed["vehicles"][0]["count"], 0);

  // A time needs exactly two parts and whole hours, so 510, 8:30:00 and 8.5:00 all fail. A missing
  // MaxTime shows as None without quotes, which tells it apart from a given text.
  const std::pair<std::string, std::string> failures[] = {
      {"Depot\tD\nWithMaxTime\tY\nMaxTime\t510\n", "ValueError: option MaxTime: '510' is not a time H:MM"},
      {"Depot\tD\nWithMaxTime\tY\nMaxTime\t8:30:00\n", "ValueError: option MaxTime: '8:30:00' is not a time H:MM"},
      {"Depot\tD\nWithMaxTime\tY\nMaxTime\t8.5:00\n", "ValueError: option MaxTime: '8.5:00' is not a time H:MM"},
      {"Depot\tD\nWithMaxTime\tY\n", "ValueError: option MaxTime: None is not a time H:MM"},
      {"Capacity\t5\n", "LookupError: x.X: no option Depot"},
  };
  for (const auto& [options, expected] : failures)
    EXPECT_EQ(failureOf(convertVrpx, "VRPX 1\nOPTIONS\n" + options + plain), expected) << options;
  EXPECT_EQ(failureOf(convertVrpx, "VRPX 1\nOPTIONS\nDepot\tD\nNODES\n1\nID\tx\ty\tEnd TW\nD\t8\t50\tlate\n"),
            "ValueError: x.X NODES row 1: End TW 'late' is not a number");
  // A row without its End TW cell has a window without an end.
  EXPECT_EQ(converted(convertVrpx, "VRPX 1\nOPTIONS\nDepot\tD\nNODES\n1\nID\tx\ty\tStart TW\tEnd TW\nD\t8\t50\t480\n")
                ["nodes"][0]["timeWindow"]
                    .dump(),
            "[480,null]");
  // A VRPX row needs its column ID; Name, which the DLPX and CLPX tables above use, is not taken
  // in its place.
  EXPECT_EQ(failureOf(convertVrpx, "VRPX 1\nOPTIONS\nDepot\tD\nNODES\n1\nName\tx\ty\nD\t8\t50\n"),
            "LookupError: x.X NODES row 1: no column ID");
}

}  // namespace
}  // namespace carvantaCore::convertX
