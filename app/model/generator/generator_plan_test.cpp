/*
 * Pins down the defaults that a GeneratorPlan derives from each module's specification. The main
 * test turns a plan into one line of text through describe and compares it with a table of
 * expected lines, one per module id, so a changed count, mean, role or getter shows up as a
 * readable text difference. Two smaller tests look at the plan's parameters and at how
 * GeneratorSettings answers for a mean that is given, emptied or absent.
 */
#include "app/model/generator/generator_plan.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/base/real_text.h"
#include "app/modules/modules.h"

namespace app {
namespace {

// The optional is tested, not its value, so a mean of 0 would still print as a number and "-"
// stands only for no mean.
std::string meanText(const std::optional<double>& mean) { return mean ? realText(*mean) : "-"; }

// A plan in one line: groups as key(role,count):field=mean,..., then the edge
// fields and the getters that hold.
std::string describe(const GeneratorPlan& plan) {
  std::ostringstream out;
  for (std::size_t g = 0; g < plan.groups().size(); ++g) {
    const GeneratorGroup& group = plan.groups()[g];
    out << (g ? "; " : "") << group.key << "(" << group.role.value_or("-") << "," << plan.defaultCount(group) << ")";
    for (std::size_t f = 0; f < group.fields.size(); ++f)
      out << (f ? "," : ":") << group.fields[f].key << "=" << meanText(plan.defaultMean(group.fields[f]));
  }
  // Both bars are written even when nothing follows them, so tsp, without edge fields or getters
  // that hold, reads "nodes(-,10) | |".
  out << " |";
  for (const FieldSpec& f : plan.edgeFields()) out << " " << f.key << "=" << meanText(plan.defaultMean(f));
  out << " |";
  if (plan.withCosts()) out << " withCosts";
  if (plan.capacitated()) out << " capacitated";
  if (plan.withNetwork()) out << " withNetwork";
  if (plan.directed()) out << " directed";
  if (plan.canCover()) out << " canCover";
  return out.str();
}

TEST(GeneratorPlan, EveryModuleRowByRow) {
  // Shared by wlp, pmedian and pcentre, whose plans must come out identical.
  const std::string location =
      "sources(candidate,6):fixedCost=10000.0,capacity=-; destinations(customer,8):demand=30.0 | | withCosts "
      "capacitated canCover";
  const std::pair<const char*, std::string> rows[] = {
      {"tpp", "sources(supplier,3):supply=100.0; destinations(customer,8):demand=30.0 | | withCosts canCover"},
      {"wlp", location},
      {"pmedian", location},
      {"pcentre", location},
      {"scp", "sources(candidate,6); destinations(customer,8):demand=30.0 | | withCosts"},
      {"mcp", "sources(candidate,6):fixedCost=10000.0; destinations(customer,8):demand=30.0 | | withCosts"},
      {"contpmedian", "destinations(customer,8):demand=30.0 | | withCosts capacitated"},
      {"contpcentre", "destinations(customer,8):demand=30.0 | | withCosts capacitated"},
      {"tsp", "nodes(-,10) | |"},
      {"cpp", "nodes(-,10) | | withNetwork"},
      {"vrp", "depots(depot,1); destinations(customer,8):demand=20.0,serviceTime=- | |"},
      {"pdp",
       "depots(depot,1); sources(pickup,4):amount=10.0,serviceTime=-; "
       "destinations(delivery,8):serviceTime=-,serviceTimePerUnit=- | |"},
      {"shortestpath", "nodes(-,12) | | withCosts withNetwork"},
      {"maxflow", "nodes(-,10) | minFlow=- capacity=100.0 | withNetwork directed"},
      {"mincostflow",
       "sources(supplier,3):supply=100.0; destinations(customer,8):demand=30.0,shortageCost=-; transit(transit,4) | "
       "minFlow=- capacity=- | withCosts withNetwork directed canCover"},
      {"multicommodity",
       "sources(supplier,3):supplies=100.0; destinations(customer,8):demands=30.0,shortageCost=-; transit(transit,4) "
       "| minFlow=- capacity=- | withCosts withNetwork directed canCover"},
      {"multimodal",
       "sources(supplier,3):supply=100.0; destinations(customer,8):demand=30.0,shortageCost=-; transit(transit,4) | "
       "| withCosts withNetwork directed canCover"},
      {"multistagewlp",
       "sources(supplier,3):supply=100.0; warehouses(candidate,4):fixedCost=10000.0,capacity=150.0; "
       "destinations(customer,8):demand=30.0,shortageCost=-; transit(transit,4) | minFlow=- capacity=150.0 "
       "fixedCost=10000.0 | withCosts withNetwork directed canCover"},
  };
  // Comparing the sizes first makes a newly registered module fail here until it gets its own row;
  // the loop alone would only visit the ids already listed.
  ASSERT_EQ(std::size(rows), modules().size());
  for (const auto& [id, expected] : rows) {
    const ModuleSpec* module = moduleFor(id);
    ASSERT_NE(module, nullptr) << id;
    EXPECT_EQ(describe(GeneratorPlan::of(*module)), expected) << id;
  }
}

TEST(GeneratorPlan, ParametersAreTheModuleDefaultsWithoutTheCapacitySwitch) {
  const GeneratorPlan wlp = GeneratorPlan::of(*moduleFor("wlp"));
  // The table above expects capacitated() to hold for wlp, yet the parameter handed to the problem
  // must be null or false, so the two must not be taken for the same thing.
  const Json capacitated = wlp.parameters().get("isCapacitated");
  EXPECT_TRUE(capacitated.isNull() || capacitated.asBool() == false);
  EXPECT_FALSE(GeneratorPlan::of(*moduleFor("maxflow")).parameters().empty());
}

TEST(GeneratorPlan, SettingsMeans) {
  GeneratorSettings s;
  s.means["sources.supply"] = 100;
  s.means["edge.capacity"] = std::nullopt;  // an emptied input
  // A key stored with no value and a key never stored must both give no mean; callers cannot tell
  // them apart through mean().
  EXPECT_EQ(s.mean("sources.supply"), 100);
  EXPECT_FALSE(s.mean("edge.capacity"));
  EXPECT_FALSE(s.mean("destinations.demand"));
}

}  // namespace
}  // namespace app
