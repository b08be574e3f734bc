/*
 * Keeps one table of problem kinds for the process, where registration fills in a factory and
 * lookups scan the entries in order.
 */
#include "carvantaCore/jobs/handlerTable.h"

#include "carvantaCore/common/problemKinds.h"

namespace carvantaCore {

namespace {

HandlerTable& table() {
  // A function-local static is built on first use, so registrations from other files' static
  // initialisers find a finished table.
  static HandlerTable instance;
  return instance;
}

}  // namespace

HandlerTable::HandlerTable() {
  for (const ProblemKind& kind : PROBLEM_KINDS) entries_.push_back({std::string(kind.name), nullptr});
}

bool HandlerTable::contains(std::string_view kind) const {
  for (const Entry& entry : entries_)
    if (entry.kind == kind) return true;
  return false;
}

const HandlerFactory* HandlerTable::factory(std::string_view kind) const {
  // The returned pointer is into entries_, so a later add() that grows the vector invalidates it.
  for (const Entry& entry : entries_)
    if (entry.kind == kind) return entry.factory ? &entry.factory : nullptr;
  return nullptr;
}

void HandlerTable::add(std::string kind, HandlerFactory factory) {
  for (Entry& entry : entries_)
    if (entry.kind == kind) {
      entry.factory = std::move(factory);
      return;
    }
  entries_.push_back({std::move(kind), std::move(factory)});
}

const HandlerTable& HANDLERS() { return table(); }

void registerHandler(std::string kind, HandlerFactory factory) { table().add(std::move(kind), std::move(factory)); }

}  // namespace carvantaCore
