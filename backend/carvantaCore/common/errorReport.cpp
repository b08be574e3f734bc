#include "carvantaCore/common/errorReport.h"

#include <typeinfo>

#include "base/errors.h"
#include "base/text.h"

namespace carvantaCore {

namespace {

void describe(std::string& out, const std::exception& e) {
  if (!out.empty()) out += "\n  nested: ";
  out += base::typeName(typeid(e));
  out += ": ";
  const auto* withStatus = dynamic_cast<const base::StatusError*>(&e);
  out += withStatus ? withStatus->message() : std::string(e.what());
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    describe(out, inner);
  } catch (...) {
    out += "\n  nested: unknown error";
  }
}

}  // namespace

std::string errorReport(std::exception_ptr error) {
  if (!error) return "no error";
  std::string out;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    describe(out, e);
  } catch (...) {
    out = "unknown error";
  }
  return out;
}

std::string errorText(std::exception_ptr error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const base::StatusError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace carvantaCore
