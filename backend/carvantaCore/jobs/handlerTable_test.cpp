// The table of problem kinds and handlers.
#include "carvantaCore/jobs/handlerTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace carvantaCore {
namespace {

using base::Json;
using ::testing::ElementsAre;

TEST(HandlerTable, HoldsTheSixteenKindsInOrder) {
  HandlerTable table;
  std::vector<std::string> kinds;
  for (const auto& entry : table.entries()) kinds.push_back(entry.kind);
  EXPECT_THAT(kinds,
              ElementsAre("tsp", "tpp", "wlp", "pmedian", "pcentre", "contpmedian", "contpcentre", "scp", "mcp", "cpp",
                          "vrp", "mincostflow", "maxflow", "multicommodity", "multimodal", "multistagewlp"));
  EXPECT_EQ(table.factory("tsp"), nullptr);
  table.add("extra", [](const Json&, Logger&, const Json&) { return std::unique_ptr<SolverHandler>(); });
  table.add("tsp", [](const Json&, Logger&, const Json&) { return std::unique_ptr<SolverHandler>(); });
  // An unknown kind is appended while a known one is overwritten in place, so 16 kinds become 17
  // and "extra" is last even though "tsp" is added after it.
  EXPECT_EQ(table.entries().size(), 17u);
  EXPECT_EQ(table.entries().back().kind, "extra");
  // The lookup asks only whether a factory is set; that this one would return a null handler does
  // not matter.
  EXPECT_NE(table.factory("tsp"), nullptr);
  EXPECT_FALSE(table.contains("pdp"));
}

}  // namespace
}  // namespace carvantaCore
