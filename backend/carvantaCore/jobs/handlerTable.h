#pragma once
// HANDLERS: the table of problem kinds and the handlers that solve them.
//
// The host uses only the kind names (a job of another kind is refused); a solver
// process builds the handler of a job's kind and runs it. The table holds the
// sixteen problem kinds of PROBLEM_KINDS in their order. Kinds are registered while the program
// starts, before any job manager or solver process runs; afterwards the table is
// only read.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"

namespace carvantaCore {

// One problem being solved. Built from (item, logger, section); the constructor
// checks and prepares the problem and may throw CarvCoreException to refuse it.
class SolverHandler {
 public:
  virtual ~SolverHandler() = default;
  // Short description of the problem's size for log lines ("12 nodes").
  virtual std::string size() const = 0;
  virtual void solve() = 0;
  virtual bool isSolution() const = 0;
  virtual base::Json objVal() const = 0;   // a number, or null
  virtual base::Json results() const = 0;  // a mapping
};

// item: the validated request item as plain field values; section: the kind's
// section of the core configuration (an empty mapping when there is none).
using HandlerFactory =
    std::function<std::unique_ptr<SolverHandler>(const base::Json& item, Logger& logger, const base::Json& section)>;

class HandlerTable {
 public:
  struct Entry {
    std::string kind;
    HandlerFactory factory;  // empty while the kind has no handler in this build
  };

  // The sixteen problem kinds, each without a handler yet.
  HandlerTable();

  bool contains(std::string_view kind) const;
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  // The factory of a kind; nullptr for an unknown kind or one without a handler.
  const HandlerFactory* factory(std::string_view kind) const;

  // Sets the factory of a kind; a kind that is not in the table is appended.
  void add(std::string kind, HandlerFactory factory);

 private:
  std::vector<Entry> entries_;
};

// The table of this process.
const HandlerTable& HANDLERS();

// Registers a handler in the table of this process; only while the program starts.
void registerHandler(std::string kind, HandlerFactory factory);

}  // namespace carvantaCore
