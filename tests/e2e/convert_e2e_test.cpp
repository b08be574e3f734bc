// The convert request over the line protocol: an old X file's name and text in,
// the scenario and the name of its file out, or the refusal with its status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Without the environment variable the path is relative to the working directory, so the tests
// must then be started from the source root.
fs::path legacyFixtures() {
  const char* root = std::getenv("CARVANTA_SOURCE_DIR");
  return fs::path(root ? root : ".") / "tests" / "legacy";
}

// Owns one host process for its lifetime. The constructor waits until the host is ready, convert()
// sends one request and reads its answer, and the destructor shuts the process down, so even a
// test that ends early checks for an orderly exit.
class ConvertHost {
 public:
  ConvertHost() : process_(StdioOptions{.args = {"--osmConfig=", "--noMatrixCache"}}) {
    // The ready message comes before any answer and is read here, so the first request is not sent
    // to a host that is still starting.
    const Json ready = process_.readMessage();
    EXPECT_EQ(ready.value("method", ""), "ready") << process_.stderrText();
  }
  ~ConvertHost() {
    // The id "stop" cannot meet one of convert(), whose ids are "c" and a number. The answer is
    // not read; the exit code tells whether the shutdown worked.
    process_.send(R"({"jsonrpc": "2.0", "id": "stop", "method": "shutdown"})");
    EXPECT_EQ(process_.waitExit(), 0) << process_.stderrText();
  }
  Json convert(const Json& params) {
    // Counts up before use: c1, c2 and so on, unique within this host, so that an answer can be
    // matched to its request.
    const std::string id = "c" + std::to_string(++requests_);
    process_.send(base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "convert"}, {"params", params}}));
    return process_.readAnswer(id);
  }

 private:
  StdioProcess process_;
  int requests_ = 0;
};

TEST(ConvertE2e, AWindowsPathGivesTheScenarioOfItsLastComponent) {
  ConvertHost host;
  const std::string text = base::readFile(legacyFixtures() / "drogma.CLPX");
  // The fixture is read from disk by the test; the host gets its text and a name that does not
  // exist on the test machine. The backslashes must be taken as separators on other platforms too.
  const Json answer = host.convert({{"fileName", "C:\\old\\drogma.CLPX"}, {"content", text}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  // The path is cut to drogma.CLPX, put in lower case and given the new ending. The source checked
  // below keeps the spelling of the old name.
  EXPECT_EQ(answer["result"]["fileName"], "drogma.clpx.crva");
  // Parsed values are compared, so the layout of the expected file, such as its indentation, does
  // not matter.
  EXPECT_EQ(answer["result"]["scenario"], base::parseJson(base::readFile(legacyFixtures() / "drogma.clpx.crva")));
  EXPECT_EQ(answer["result"]["scenario"]["source"], "drogma.CLPX (CLPX 1.0)");
  // Members keep the order in which the converter built them.
  EXPECT_EQ(answer["result"]["scenario"].begin().key(), "format");
}

// One old file with gaps and the parts of the scenario expected from it. Nodes and networks are
// compared whole, so a field that turns up as 0 or null instead of being left out fails the test.
struct EmptyCells {
  const char* fileName;
  std::string content;
  Json nodes;     // the nodes of the scenario
  Json networks;  // its networks
  Json parameters;  // the parameters of its problem, null: not looked at
};

// A quantity cell that the old program left empty (or a row that ends early)
// gives no value: the scenario leaves the field out, as for a missing column.
TEST(ConvertE2e, EmptyQuantityCellsGiveNoValue) {
  // Follows the line with format and version in the texts below. It asks for great-circle
  // distances; a file with its own matrix would be refused, as the last test shows.
  const std::string beeLine = "OPTIONS\nDistFunc\tGreatCircle\n";
  // The old tables give x before y, the scenario latitude before longitude: 8.68 and 50.11 become
  // [50.11, 8.68]. An empty cell and a short row count alike: S1 has an empty MinSupply, the row
  // of S2 ends after 80. In the CLPX text the two sources at 0/0 give no nodes, but their number
  // becomes p = 2.
  const std::vector<EmptyCells> cases = {
      {"e.TPPX",
       "TPPX 3.1\n" + beeLine +
           "SOURCES\n2\nID\tx\ty\tSupply\tMinSupply\tMaxSupply\nS1\t8.68\t50.11\t100\t\t120\nS2\t8.25\t49.99\t80\n"
           "DESTINATIONS\n1\nID\tx\ty\tDemand\tMaxDemand\nD1\t8.24\t50.08\t40\t\n"
           "CAPACITIES\n10\n20\n",
       base::parseJson(R"([{"id":"S1","name":"S1","coordinates":[50.11,8.68],"roles":["supplier"],"supply":100,"maxSupply":120},
           {"id":"S2","name":"S2","coordinates":[49.99,8.25],"roles":["supplier"],"supply":80},
           {"id":"D1","name":"D1","coordinates":[50.08,8.24],"roles":["customer"],"demand":40}])"),
       base::parseJson(R"({"connections":{"directed":true,"edges":[{"from":"S1","to":"D1","capacity":10},
           {"from":"S2","to":"D1","capacity":20}]}})"),
       nullptr},
      {"e.DLPX",
       "DLPX 1.0\n" + beeLine + "Type\tWLP\nSOURCES\n2\nName\tx\ty\tFixedCosts\tSupply\nS1\t8.68\t50.11\t\t\n"
           "S2\t8.25\t49.99\t100\t\nDESTINATIONS\n1\nName\tx\ty\tDemand\nD1\t8.24\t50.08\t\n",
       base::parseJson(R"([{"id":"S1","name":"S1","coordinates":[50.11,8.68],"roles":["candidate"]},
           {"id":"S2","name":"S2","coordinates":[49.99,8.25],"roles":["candidate"],"fixedCost":100},
           {"id":"D1","name":"D1","coordinates":[50.08,8.24],"roles":["customer"]}])"),
       Json::object(), nullptr},
      {"e.CLPX",
       "CLPX 1.0\n" + beeLine + "Type\tP-Median\nCapacitated\tY\nSOURCES\n2\nName\tx\ty\tCapacity\nF1\t0\t0\t\n"
           "F2\t0\t0\t\nDESTINATIONS\n1\nName\tx\ty\tDemand\nD1\t8.24\t50.08\t\n",
       base::parseJson(R"([{"id":"D1","name":"D1","coordinates":[50.08,8.24],"roles":["customer"]}])"), Json::object(),
       base::parseJson(R"({"p":2,"isCapacitated":true,"isDemandWeighted":false,"capacities":null})")},
      {"e.NWFX",
       "NWFX 1.0\n" + beeLine + "NODES\n2\nID\tx\ty\tVolume\tMinCap\tMaxCap\nA\t8.24\t50.08\t2\t\t\n"
           "B\t8.6\t50.0\t-2\t\t\nEDGES\n2\nFrom\tTo\tMinCap\tMaxCap\nA\tB\t\t\nB\tA\t\t5\n",
       base::parseJson(R"([{"id":"A","name":"A","coordinates":[50.08,8.24],"roles":["supplier"],"supply":2},
           {"id":"B","name":"B","coordinates":[50.0,8.6],"roles":["customer"],"demand":2}])"),
       base::parseJson(R"({"network":{"directed":true,"edges":[{"from":"A","to":"B"},{"from":"B","to":"A","capacity":5}]}})"),
       nullptr},
      {"e.VRPX",
       "VRPX 1.0\n" + beeLine + "Depot\tD\nCapacity\t10\nNODES\n3\nID\tx\ty\tDemand\tService time\tStart TW\tEnd TW\n"
           "D\t8.24\t50.08\t\t\t\t\nK1\t8.6\t50.0\t\t\t480\t\nK2\t8.5\t50.1\t3\t\t\t600\n",
       base::parseJson(R"([{"id":"D","name":"D","coordinates":[50.08,8.24],"roles":["depot"]},
           {"id":"K1","name":"K1","coordinates":[50.0,8.6],"roles":["customer"],"timeWindow":[480,null]},
           {"id":"K2","name":"K2","coordinates":[50.1,8.5],"roles":["customer"],"demand":3,"timeWindow":[0,600]}])"),
       Json::object(), nullptr},
  };
  ConvertHost host;
  for (const EmptyCells& c : cases) {
    SCOPED_TRACE(c.fileName);
    const Json answer = host.convert({{"fileName", c.fileName}, {"content", c.content}});
    if (!answer.contains("result")) {
      // Recorded without leaving the test, so that the remaining formats are still tried; an
      // ASSERT would end it at the first one.
      ADD_FAILURE() << answer.dump();
      continue;
    }
    const Json& scenario = answer["result"]["scenario"];
    // A time window with one empty end stays a window: a start of 480 alone gives [480, null], an
    // end of 600 alone gives [0, 600]. With both cells empty, as at the depot, there is none.
    EXPECT_EQ(scenario["nodes"], c.nodes);
    EXPECT_EQ(scenario["networks"], c.networks);
    if (!c.parameters.is_null()) {
      // Looked at for the CLPX text, where the empty capacities of a capacitated problem must stay
      // visible as null and not become 0.
      EXPECT_EQ(scenario["problems"][0]["parameters"], c.parameters);
    }
  }
}

// A volume of -2^63 (the smallest 64-bit integer) is a customer's demand of 2^63.
TEST(ConvertE2e, TheMostNegativeVolumeIsAPositiveDemand) {
  ConvertHost host;
  const Json answer = host.convert(
      {{"fileName", "v.NWFX"},
       {"content",
        "NWFX 1.0\nOPTIONS\nDistFunc\tGreatCircle\nNODES\n2\nID\tx\ty\tVolume\nA\t8.24\t50.08\t9223372036854775807\n"
        "B\t8.6\t50.0\t-9223372036854775808\nEDGES\n1\nFrom\tTo\nA\tB\n"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const Json& nodes = answer["result"]["scenario"]["nodes"];
  // The sign of the volume decides the role: positive is a supplier, negative a customer whose
  // demand is the volume without its sign.
  EXPECT_EQ(nodes[1]["roles"], Json::array({"customer"}));
  // The signed 64-bit range ends at 2^63 - 1, so negating -2^63 as an integer would overflow. The
  // expected value is 2^63, which a double holds exactly.
  EXPECT_EQ(nodes[1]["demand"], Json(9223372036854775808.0));
  // The supply is 2^63 - 1, which has no double of its own; the nearest one is 2^63, so the same
  // number is expected for both nodes.
  EXPECT_EQ(nodes[0]["supply"], Json(9223372036854775808.0));
}

// One request that must fail. The message is compared in full and not searched for a part of it,
// so a changed wording has to be changed here too.
struct Refusal {
  const char* why;
  Json params;
  int httpStatus;
  std::string message;
};

// Two kinds of refusal: 422 for a file that is not taken at all or a request without its content,
// 400 for a file of a known format whose tables are broken.
TEST(ConvertE2e, FilesThatAreNotTakenOrBrokenAreRefusedWithTheirStatus) {
  const std::string formats = "TPPX, TSPX, CLPX, DLPX, NWFX, VRPX";
  // A complete table, so that in the cases using it the option before it, or the table missing
  // after it, is the reason for the refusal.
  const std::string nodes = "NODES\n2\nID\tx\ty\nA\t6.08\t50.77\nB\t7.09\t50.73\n";
  // A thousand places under a header of 1,503 columns: every row is filled up
  // with 1,500 empty cells.
  std::string wide = "TSPX 1.0\nNODES\n1000\nID\tx\ty";
  // The 1,500 notes and ID, x and y make the 1,503 columns that the message names.
  for (int c = 0; c < 1500; ++c) wide += "\tNote " + std::to_string(c);
  wide += "\n";
  // The rows have three cells. The text is about 30,000 bytes, but filled up it would be 1000 x
  // 1503 = 1,503,000 cells, some 50 for a byte, so a small request could take a great deal of
  // memory.
  for (int k = 0; k < 1000; ++k) wide += "N" + std::to_string(k) + "\t6.08\t50.77\n";
  // The message about too many values shows two things besides: rows count from 1 after the
  // header, so C is row 3, and the name has lost its Windows folder as in a successful conversion.
  const std::vector<Refusal> cases = {
      {"older format",
       {{"fileName", "route.TSP"}, {"content", "TSP 1.0\n"}},
       422,
       "not converted: route.TSP: TSP is a format of Carvanta 4 (or older) with planar coordinates and own matrices "
       "- it cannot be converted, only " +
           formats},
      {"unknown extension",
       {{"fileName", "notes.txt"}, {"content", "TPPX 1.0\n"}},
       422,
       "not converted: notes.txt: unknown format - known are " + formats},
      {"empty text", {{"fileName", "x.TPPX"}, {"content", ""}}, 422, "not converted: x.TPPX: empty file"},
      {"own matrix",
       {{"fileName", "own.TSPX"}, {"content", "TSPX 1.0\nOPTIONS\nDistFunc\tOwnDef\n" + nodes}},
       422,
       "not converted: own matrix (DistFunc OwnDef)"},
      {"planar coordinates",
       {{"fileName", "map.NWFX"}, {"content", "NWFX 1.0\nOPTIONS\nMap\tSimpleMap\n" + nodes}},
       422,
       "not converted: planar coordinates (Map SimpleMap)"},
      {"postman without edges",
       {{"fileName", "cpp.TSPX"}, {"content", "TSPX 1.0\nOPTIONS\nProblemType\tCpp\n" + nodes}},
       422,
       "not converted: Cpp without edges"},
      {"missing table",
       {{"fileName", "flow.NWFX"}, {"content", "NWFX 1.0\n" + nodes}},
       400,
       "flow.NWFX cannot be converted: flow.NWFX: no table EDGES"},
      {"too many values",
       {{"fileName", "C:\\old\\drogma.CLPX"},
        {"content",
         "CLPX 1.0\nSOURCES\n3\nName\tx\ty\tCapacity\tCost\nA\t1\t2\t3\t4\n"
         "B\t1\t2\t3\t4\nC\t1\t2\t3\t4\t5\n"}},
       400,
       "drogma.CLPX cannot be converted: drogma.CLPX SOURCES row 3: 6 values, 5 columns expected"},
      {"rows out of proportion to the text",
       {{"fileName", "wide.TSPX"}, {"content", wide}},
       400,
       "wide.TSPX cannot be converted: wide.TSPX NODES: 1000 rows of 1503 columns are out of all proportion to a "
       "file of " +
           std::to_string(wide.size()) + " bytes"},
      {"no content", {{"fileName", "x.TPPX"}}, 422, "fileName and content are needed"},
  };
  ConvertHost host;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.why);
    const Json answer = host.convert(c.params);
    // Fatal, because the checks below read the error; a file converted against expectation ends
    // the test here with its answer.
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    // The refusals share this one code, from the range that JSON-RPC leaves to servers. A caller
    // tells them apart by the httpStatus in the data.
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_EQ(answer["error"]["message"], c.message);
    EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", c.httpStatus}}));
  }
}

}  // namespace
}  // namespace e2e
