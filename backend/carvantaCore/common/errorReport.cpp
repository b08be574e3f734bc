#include "carvantaCore/common/errorReport.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace carvantaCore {

namespace {

std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

void describe(std::string& out, const std::exception& e) {
  if (!out.empty()) out += "\n  nested: ";
  out += demangled(typeid(e).name());
  out += ": ";
  out += e.what();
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
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace carvantaCore
