/*
 * Checks how the extended network is built and how flows on it are mapped back, on networks small
 * enough to number by hand. Expected edge lists depend on order: the caller's edges first, then
 * node, parallel, surplus and shortage edges. Most tests read the public fields of a constructed
 * extension directly, with no model being solved; the flows in the last test are written out by
 * hand.
 */
#include "pyCarvanta/nwf/extension.h"

#include <gmock/gmock.h>

#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

// Wraps each number in a row of its own, the shape the constructor takes for one commodity.
Json rows(const char* values) {
  Json out = Json::array();
  for (const Json& v : Json::parse(values)) out.push_back(Json::array({v}));
  return out;
}

const char* kindName(AddedKind kind) {
  switch (kind) {
    case AddedKind::Node: return "node";
    case AddedKind::Parallel: return "parallel";
    case AddedKind::Surplus: return "surplus";
    case AddedKind::Shortage: break;
  }
  return "shortage";
}

// Turns the added edges into pairs of name and node, which compare directly and print readably on
// failure.
std::vector<std::pair<std::string, std::int64_t>> kindsOf(const Extension& x) {
  std::vector<std::pair<std::string, std::int64_t>> kinds;
  for (const AddedEdge& added : x.kinds) kinds.emplace_back(kindName(added.kind), added.node);
  return kinds;
}

TEST(ExtensionTest, WithoutCapacitiesAndBalanceExactNothingIsAdded) {
  // The baseline: the extended edges, supplies and demands equal the input, and each node is its
  // own out node.
  Extension x(Json::parse("[[0, 1], [1, 2]]"), 3, rows("[5, 0, 0]"), rows("[0, 0, 5]"), nullptr, nullptr, "exact",
              nullptr);
  EXPECT_TRUE(x.split.empty());
  EXPECT_EQ(x.outOf, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(x.N, 3);
  EXPECT_EQ(x.edges, Json::parse("[[0, 1], [1, 2]]"));
  EXPECT_TRUE(x.kinds.empty());
  EXPECT_EQ(x.S, rows("[5, 0, 0]"));
  EXPECT_EQ(x.D, rows("[0, 0, 5]"));
  EXPECT_FALSE(x.sink);
  EXPECT_FALSE(x.source);
}

TEST(ExtensionTest, SplitNodesGetOutNodesAndNodeEdges) {
  // Node 1 splits for its maximum of 7 and node 3 for its minimum of 0.5. "M" at node 2 and "m" at
  // node 3 are no limits, so without its minimum node 3 would stay whole.
  Extension x(Json::parse("[[0, 1], [1, 2], [3, 0]]"), 4, rows("[0, 2, 0, 0]"), rows("[0, 3, 0, 0]"),
              Json::parse("[0, 0, 0, 0.5]"), Json::parse(R"([null, 7, "M", "m"])"), "exact", nullptr);
  EXPECT_EQ(x.split, (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(x.outOf, (std::vector<std::int64_t>{0, 4, 2, 5}));
  // Edges that leave a split node now start at its out node, 4 or 5, while [0, 1] still enters
  // node 1 itself. The two node edges come last.
  EXPECT_EQ(x.edges, Json::parse("[[0, 1], [4, 2], [5, 0], [1, 4], [3, 5]]"));
  EXPECT_EQ(kindsOf(x), (std::vector<std::pair<std::string, std::int64_t>>{{"node", 1}, {"node", 3}}));
  // Supply 2 stays at the in node, and demand 3 moves to out node 4, leaving 0 behind.
  EXPECT_EQ(x.S[1], Json::parse("[2]"));
  EXPECT_EQ(x.D[4], Json::parse("[3]"));
  EXPECT_EQ(x.D[1], Json::parse("[0]"));
  // A maximal capacity of 0 splits; splitNodes split without a capacity.
  Extension zero(Json::parse("[[0, 1]]"), 3, rows("[0, 0, 0]"), rows("[0, 0, 0]"), nullptr,
                 Json::parse("[null, null, 0]"), "exact", nullptr, {0});
  // Node 0 is named by the caller and node 2 has the maximum 0; the unlimited node 1 stays whole.
  EXPECT_EQ(zero.split, (std::vector<std::int64_t>{0, 2}));
}

TEST(ExtensionTest, BalanceAutoAddsSinkAndSourcePerCommodity) {
  // Supply 10 against demand 7 leaves 3 for the sink. Nodes 0 and 1 both supply, so both get a
  // surplus edge; node 2 supplies nothing and gets none.
  Extension surplus(Json::parse("[[0, 1]]"), 3, rows("[6, 4, 0]"), rows("[0, 0, 7]"), nullptr, nullptr, "auto",
                    nullptr);
  EXPECT_EQ(surplus.sink, 3);
  EXPECT_FALSE(surplus.source);
  EXPECT_EQ(surplus.D[3], Json::parse("[3]"));
  EXPECT_EQ(kindsOf(surplus), (std::vector<std::pair<std::string, std::int64_t>>{{"surplus", 0}, {"surplus", 1}}));

  Extension shortage(Json::parse("[[0, 1]]"), 2, rows("[7, 0]"), rows("[0, 10]"), nullptr, Json::parse("[null, 20]"),
                     "auto", nullptr);
  // Node 1 has a maximum, so its out node takes number 2 and the source follows as 3.
  EXPECT_EQ(shortage.source, 3);
  EXPECT_EQ(shortage.S[3], Json::parse("[3]"));
  EXPECT_EQ(shortage.edges.back(), Json::parse("[3, 2]"));  // to the out node of node 1

  // Two commodities: 0 in surplus by 2, 1 short by 5; the sink comes first.
  Extension two(Json::parse("[[0, 1], [1, 2]]"), 3, Json::parse("[[2, 0], [0, 1], [0, 0]]"),
                Json::parse("[[0, 0], [0, 0], [0, 6]]"), nullptr, nullptr, "auto", nullptr);
  EXPECT_EQ(two.sink, 3);
  EXPECT_EQ(two.source, 4);
  // Each dummy node serves its own commodity and has 0 for the other.
  EXPECT_EQ(two.D[3], Json::parse("[2, 0]"));
  EXPECT_EQ(two.S[4], Json::parse("[0, 5]"));
  // Node 1 supplies commodity 1, which is short, and so gets no surplus edge.
  EXPECT_EQ(kindsOf(two), (std::vector<std::pair<std::string, std::int64_t>>{{"surplus", 0}, {"shortage", 2}}));

  // A surplus of exactly 1e-9 is not above the tolerance and counts as balanced.
  Extension tiny(Json::parse("[[0, 1]]"), 2, rows("[1e-9, 0]"), rows("[0, 0]"), nullptr, nullptr, "auto", nullptr);
  EXPECT_FALSE(tiny.sink);
}

TEST(ExtensionTest, RepeatedPairsEndAtDummyNodesOfTheirOwn) {
  Extension x(Json::parse("[[0, 1], [0, 1], [1, 0], [0, 1]]"), 2, rows("[0, 0]"), rows("[0, 0]"), nullptr,
              Json::parse("[4, null]"), "exact", nullptr);
  // node 0 is split (out node 2); the repeats go to the dummy nodes 3 and 4
  EXPECT_EQ(x.N, 5);
  // Both repeats leave out node 2, as the first edge does. Node edge [0, 2] comes before the
  // parallel edges [3, 1] and [4, 1], which lead on to the real head.
  EXPECT_EQ(x.edges, Json::parse("[[2, 1], [2, 3], [1, 0], [2, 4], [0, 2], [3, 1], [4, 1]]"));
  EXPECT_EQ(kindsOf(x),
            (std::vector<std::pair<std::string, std::int64_t>>{{"node", 0}, {"parallel", 1}, {"parallel", 1}}));
  // The entry keeps the index of the repeated edge in the caller's list; entry 0 is the node edge.
  EXPECT_EQ(x.kinds[1].edge, 1);
  EXPECT_EQ(x.kinds[2].edge, 3);
}

TEST(ExtensionTest, Refusals) {
  // Two nodes with one commodity and nothing to move, so that a refusal can come only from the
  // argument under test.
  const Json one = rows("[0, 0]");
  struct Case {
    Json nodeMin, nodeMax, balance, shortage;
    const char* message;
  };
  // Each case spoils a single argument. The lists go from a wrong length to a wrong element, and
  // "Auto" shows that the balance word is matched by exact case.
  const std::vector<Case> cases = {
      {Json::parse("[0]"), nullptr, "auto", nullptr,
       "Carvanta error: Wrong minimal capacities of the nodes - 2 values expected"},
      {nullptr, Json::parse("[0, 1, 2]"), "auto", nullptr,
       "Carvanta error: Wrong maximal capacities of the nodes - 2 values expected"},
      {Json::parse(R"([0, "M"])"), nullptr, "auto", nullptr, "Carvanta error: Wrong minimal capacity of a node <M>"},
      {nullptr, Json::parse(R"([0, "x"])"), "auto", nullptr, "Carvanta error: Wrong maximal capacity of a node <x>"},
      {nullptr, nullptr, "Auto", nullptr, "Carvanta error: Wrong balance <Auto> - 'exact' or 'auto' expected"},
      {nullptr, nullptr, "", nullptr, "Carvanta error: Wrong balance <> - 'exact' or 'auto' expected"},
      {nullptr, nullptr, "auto", Json::parse("[1]"), "Carvanta error: Wrong shortage costs - 2 values expected"},
      {nullptr, nullptr, "auto", Json::parse("[[1], [2, 3]]"),
       "Carvanta error: Wrong shortage costs - matrix [2 x 1] expected"},
      {nullptr, nullptr, "auto", Json::parse(R"([1, "M"])"), "Carvanta error: Wrong shortage cost <M>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        refusal([&] { Extension(Json::parse("[[0, 1]]"), 2, one, one, c.nodeMin, c.nodeMax, c.balance, c.shortage); }),
        c.message);
  // Node 2 does not exist in a network of two nodes numbered 0 and 1.
  EXPECT_EQ(refusal([&] { Extension(Json::parse("[[0, 2]]"), 2, one, one, nullptr, nullptr, "auto", nullptr); }),
            "Carvanta error: Wrong edges [0, 2]");
}

TEST(ExtensionTest, ShortageCostsAsOnePerNodeOrAsAMatrix) {
  const Json three = Json::parse("[[0, 0, 0], [0, 0, 0]]");
  // One cost per node is repeated for each of the three commodities, while the matrix below is
  // taken as given.
  Extension flat(Json::parse("[[0, 1]]"), 2, three, three, nullptr, nullptr, "auto", Json::parse("[2, 3]"));
  EXPECT_EQ(flat.shortage, Json::parse("[[2, 2, 2], [3, 3, 3]]"));
  Extension matrix(Json::parse("[[0, 1]]"), 2, three, three, nullptr, nullptr, "auto",
                   Json::parse("[[1, 2, 3], [4, 5, 6]]"));
  EXPECT_EQ(matrix.shortage, Json::parse("[[1, 2, 3], [4, 5, 6]]"));
}

TEST(ExtensionTest, AddedRowCallsOnlyTheFunctionOfItsKind) {
  Extension x(Json::parse("[[0, 1]]"), 2, rows("[0, 0]"), rows("[0, 0]"), nullptr, nullptr, "exact", nullptr);
  int calls = 0;
  auto count = [&](int value) {
    // The result encodes which function ran and with what node: 34 is the third function called
    // with node 4. The counter shows that no other one ran. Node 4 need not exist, since addedRow
    // only passes the number on.
    return [&calls, value](std::int64_t v) {
      ++calls;
      return value * 10 + static_cast<int>(v);
    };
  };
  EXPECT_EQ(x.addedRow({AddedKind::Surplus, 4}, count(1), count(2), count(3), count(4)), 34);
  EXPECT_EQ(calls, 1);
}

TEST(ExtensionTest, ResultsMapTheExtendedFlowsBack) {
  // node 0: supply 10, of which 4 go to the dummy sink
  Extension surplus(Json::parse("[[0, 1], [2, 1]]"), 3, rows("[10, 0, 0]"), rows("[0, 6, 0]"), nullptr, nullptr, "auto",
                    nullptr);
  // Fixes the position of the surplus edge, on which the flow list below depends.
  ASSERT_EQ(kindsOf(surplus), (std::vector<std::pair<std::string, std::int64_t>>{{"surplus", 0}}));
  // Two flows for the caller's edges, then 4.0 on the surplus edge of node 0.
  Extension::Results r = surplus.results(Json::parse("[6.0, 0, 4.0]"));
  EXPECT_EQ(r.flows, Json::parse("[[6.0], [0]]"));
  EXPECT_EQ(r.unused, Json::parse("[[4.0], [0], [0]]"));
  EXPECT_EQ(r.unmet, Json::parse("[[0], [0], [0]]"));
  // Node 0 passes 10 - 4 = 6, and node 1 has no supply but an inflow of 6.
  EXPECT_EQ(r.through, Json::parse("[[6.0], [6.0], [0]]"));
  // node 1: demand 5, of which 2 come from the dummy source and pass no node
  Extension shortage(Json::parse("[[0, 1]]"), 2, rows("[3, 0]"), rows("[0, 5]"), nullptr, nullptr, "auto",
                     Json::parse("[0, 3]"));
  // The second flow runs on the shortage edge, so it appears as unmet demand and not among the
  // caller's flows.
  r = shortage.results(Json::parse("[3.0, 2.0]"));
  EXPECT_EQ(r.unmet, Json::parse("[[0], [2.0]]"));
  // Node 1 counts the inflow of 3 and not the 2 that were never delivered.
  EXPECT_EQ(r.through, Json::parse("[[3], [3.0]]"));
  // Two commodities, balance exact: throughput = own supply + inflow.
  Extension two(Json::parse("[[0, 1]]"), 2, Json::parse("[[1, 2], [0, 0]]"), Json::parse("[[0, 0], [1, 2]]"), nullptr,
                nullptr, "exact", nullptr);
  // The flow is already a row of two numbers and is used as it stands.
  r = two.results(Json::parse("[[1.0, 2.0]]"));
  EXPECT_EQ(r.through, Json::parse("[[1, 2], [1.0, 2.0]]"));
  // With no added edges the unused supply keeps its zero rows, one column per commodity.
  EXPECT_EQ(r.unused, Json::parse("[[0, 0], [0, 0]]"));
}

}  // namespace
}  // namespace pyCarvanta::nwf
