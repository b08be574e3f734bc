#pragma once
// A validated scenario document. It is never changed after reading: resolving a
// data variant builds a new scenario, and the data hash that a solution document
// names is taken of the scenario as it was received.
//
//   auto scenario = Scenario::read(document);          // ValidationError (422) when refused
//   auto data = scenario->withVariant("V1");           // ScenarioException (400) when V1 breaks a rule
//   std::string hash = scenario->dataHash();           // "sha256:" + 64 hex digits
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// A problem of a scenario that cannot be prepared (a data variant that makes the
// document invalid, data that a problem kind cannot use). Only its text matters;
// the core facade answers it with status 400.
class ScenarioException : public base::StatusError {
 public:
  explicit ScenarioException(const std::string& message) : base::StatusError(message, 400) {}
};

class Scenario : public std::enable_shared_from_this<Scenario> {
 public:
  using Ptr = std::shared_ptr<const Scenario>;

  // Validates a document with the record layer and, when every field is valid,
  // the document check. Faulty input gives errors, never an exception.
  static base::Validated validate(const base::Json& document);
  // The scenario of a document; ValidationError (carvantaCore/validationError.h)
  // when it is refused, its text listing every fault for "Scenario".
  static Ptr read(const base::Json& document);

  // Scenarios live behind Ptr only (withVariant may hand out the very same one).
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  const base::Record& record() const noexcept { return record_; }
  const std::string& id() const;
  // The problem records in document order.
  std::vector<const base::Record*> problems() const;

  // The scenario with the values of one data variant at its nodes and edges and
  // no variant values left: this very scenario when `variant` is empty (as for
  // null), else a new, independently validated one. A variant that no node or
  // edge names gives the base values. ScenarioException "variant " + id + ": " +
  // the validation's text when the merged document breaks a rule.
  Ptr withVariant(std::string_view variant) const;

  // The text that the data hash is taken of: every field of every record with its
  // value or default, members under their document names and sorted by key, no
  // white space, ASCII only; without the scenario's "$schema", name, description,
  // source and problems.
  std::string dataText() const;
  // "sha256:" + the lower-case hexadecimal SHA-256 of dataText().
  std::string dataHash() const;

 private:
  explicit Scenario(base::Record record) : record_(std::move(record)) {}
  static Ptr make(base::Record record);

  base::Record record_;
};

}  // namespace carvantaCore
