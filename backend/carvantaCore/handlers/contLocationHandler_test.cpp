// The continuous location handlers: refusals, the size text, what reaches the
// model, and the results of solved jobs (solved by the built program behind
// the recording fake). The line protocol: tests/e2e/contloc_e2e_test.cpp.
#include "carvantaCore/handlers/contLocationHandler.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "pyCarvanta/locationTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::keysOf;
using testing::itemOf;
using testing::LineLogger;
using testing::refusal;

// Each call builds a handler and compares the status and message of its refusal; solve() is not
// called, so no solver environment is set up here.
TEST(ContLocationHandlers, Refusals) {
  const std::string three = R"("coordinates": [[48.1, 11.6], [52.5, 13.4], [50.1, 8.7]])";
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 1, "coordinates": [])"),
            "400 no coordinates are available");
  // The size check counts the customers only, before the model sees p.
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 9, )" + three, {{"maxNodes", 2}}),
            "400 number of nodes 3 size exceeds maximum of 2");
  // The limit is inclusive, 3 customers with maxNodes 3 pass, and so is the upper bound of p: as
  // many facilities as customers are allowed, while p 4 below is refused.
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 3, )" + three, {{"maxNodes", 3}}), "accepted");
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 4, )" + three),
            "400 Carvanta error: Wrong p <4> - between 1 and the number of customers 3 expected");
  EXPECT_EQ(refusal<ContPCentreHandler>("contpcentre", R"("p": 1, "costFactors": [1, 2, 1], )" + three),
            "400 Carvanta error: Cost factors are not supported by the p-centre problem");
  // Both points lie on the equator 180 degrees of longitude apart, so they are antipodal.
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 1, "coordinates": [[0, 0], [0, 180]])"),
            "400 Carvanta error: The customers must lie within one hemisphere");
  EXPECT_EQ(refusal<ContLocationHandler>("contpmedian", R"("p": 1, "capacities": 5, )" + three),
            "400 Carvanta error: Demands are required for capacitated problems");
}

// Only the constructor is exercised: model() shows the options as they arrived. The requested 500
// seconds meet a section limit of 30, so 30 is expected.
TEST(ContLocationHandlers, SizeAndWhatReachesTheModel) {
  LineLogger log;
  const Json item = itemOf("contpcentre", R"({"p": 3, "coordinates": )" + testing::points(120).dump() +
                                              R"(, "maxSolvingTime": 500, "nrOfStarts": 4, "isDemandWeighted": true})");
  ContPCentreHandler handler(item, log, {{"maxSolvingTime", 30}});
  EXPECT_EQ(handler.size(), "p=3, 120 customers");
  EXPECT_EQ(handler.model().maxSolvingTime(), 30);  // the section's cap
  EXPECT_EQ(handler.model().nrOfStarts(), 4);
  EXPECT_TRUE(handler.model().isWeighted());
  // The init line is first because the constructor logs it before it builds the model.
  EXPECT_EQ(log.lines.front(), "debug|contpcentre|init contpcentre");
  // The item's defaults, not the model's: 300 s and the model's own weighting rule.
  ContLocationHandler median(itemOf("contpmedian", R"({"p": 1, "coordinates": [[1, 2]]})"), log, Json::object());
  EXPECT_EQ(median.model().maxSolvingTime(), 300);
  EXPECT_EQ(median.model().nrOfStarts(), 20);
  EXPECT_TRUE(median.model().isWeighted());
}

// Each case appends its fields to the same base item, hence the leading commas. Flows are expected
// just where capacities are given and isSingleSource is not true: null with capacities splits,
// false without capacities does not.
TEST(ContLocationHandlers, ResultsCarryFlowsOnlyForSplitDemands) {
  pyCarvanta::testing::ModraEnv env;
  // The third customer has demand 0, which the capacitated cases use below.
  const std::string base = R"("p": 2, "coordinates": [[48.1, 11.6], [48.4, 11.9], [38.7, -9.1]], "demands": [1, 2, 0])";
  struct Case {
    std::string fields;
    bool flows;
  } cases[] = {
      {"", false},
      {R"(, "isSingleSource": false)", false},  // uncapacitated: never split
      {R"(, "capacities": 5, "isSingleSource": false)", true},
      {R"(, "capacities": [5, 5], "isSingleSource": null)", true},
      {R"(, "capacities": 5, "isSingleSource": true)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    LineLogger log;
    ContLocationHandler handler(itemOf("contpmedian", "{" + base + c.fields + "}"), log, Json::object());
    handler.solve();
    ASSERT_TRUE(handler.isSolution());
    // The vectors compare element by element, so the order of the keys is checked too, with flows
    // last.
    std::vector<std::string> keys = {"locations", "assignments", "customerDistances"};
    if (c.flows) keys.push_back("flows");
    EXPECT_EQ(keysOf(handler.results()), keys);
    EXPECT_TRUE(handler.objVal().is_number());
    if (!c.fields.empty() && c.fields.find("capacities") != std::string::npos) {
      // Capacitated: the customer without demand gets no flow.
      EXPECT_EQ(handler.results()["assignments"][2], -1);
      EXPECT_EQ(handler.results()["customerDistances"][2], 0.0);
    }
    // The package's progress lines arrive as debug lines, stripped.
    bool progress = false;
    // The prefix joins level, module and message; finding the dots directly behind the bar proves
    // that the indentation is gone. The value that follows is left open.
    for (const std::string& line : log.lines)
      progress = progress || line.starts_with("debug|pyCarvanta.contLocation|... start 0: new best solution ");
    EXPECT_TRUE(progress);
  }
}

// Total demand 3 * 1.5 = 4.5 equals total capacity 2 + 2.5 = 4.5, so the sums alone give no reason
// to refuse the item. With single sourcing each facility can take one customer only, as two need
// 3, and the third customer remains.
TEST(ContLocationHandlers, AModelWithoutSolutionIsNoFailure) {
  pyCarvanta::testing::ModraEnv env;
  LineLogger log;
  // Three customers of 1.5 fit into capacities 2 and 2.5 only when one is split.
  ContLocationHandler handler(itemOf("contpmedian", R"({"p": 2, "coordinates": [[48.1, 11.6], [48.4, 11.9], [48, 11]],
      "demands": [1.5, 1.5, 1.5], "capacities": [2, 2.5], "isSingleSource": true, "nrOfStarts": 1})"),
                              log, Json::object());
  handler.solve();
  EXPECT_FALSE(handler.isSolution());
  EXPECT_TRUE(handler.objVal().is_null());
  // solve() returns before it writes the first key, so the results are an empty object and not a
  // set of null entries.
  EXPECT_EQ(handler.results(), Json::object());
  EXPECT_TRUE(log.lines.back().starts_with("info|contpmedian|no solution - no allocation has been found"))
      << log.lines.back();
}

}  // namespace
}  // namespace carvantaCore
