/*
 * Gathers the module specs into one ordered list of pointers and finds a module by scanning it for
 * an id.
 */
#include "app/modules/modules.h"

#include "app/modules/flows.h"
#include "app/modules/location.h"
#include "app/modules/routing.h"
#include "app/modules/tpp.h"

namespace app {

const std::vector<const ModuleSpec*>& modules() {
  // The static is initialised once, even with concurrent first callers. The order of insertion
  // here is the order callers see.
  static const std::vector<const ModuleSpec*> all = [] {
    std::vector<const ModuleSpec*> list{&tppSpec()};
    for (auto* group : {&locationSpecs(), &flowSpecs()}) list.insert(list.end(), group->begin(), group->end());
    for (const ModuleSpec* spec : {&tspSpec(), &cppSpec(), &vrpSpec(), &pdpSpec()}) list.push_back(spec);
    return list;
  }();
  return all;
}

const ModuleSpec* moduleFor(std::string_view type) {
  for (const ModuleSpec* spec : modules())
    if (spec->id == type) return spec;
  return nullptr;
}

}  // namespace app
