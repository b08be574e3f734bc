#include "pyCarvanta/exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace pyCarvanta {

namespace {

std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

}  // namespace

std::string failureText(const std::exception& failure) {
  std::string kind = demangled(typeid(failure).name());
  constexpr std::string_view ours = "pyCarvanta::";
  if (kind.starts_with(ours)) kind.erase(0, ours.size());
  return kind + ": " + failure.what();
}

}  // namespace pyCarvanta
