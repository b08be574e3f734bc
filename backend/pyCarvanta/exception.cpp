/*
 * Builds one text from a caught exception: its runtime class, found through typeid on the
 * reference, then its message.
 */
#include "pyCarvanta/exception.h"

#include <string_view>
#include <typeinfo>

#include "base/text.h"

namespace pyCarvanta {

std::string failureText(const std::exception& failure) {
  std::string kind = base::typeName(typeid(failure));
  constexpr std::string_view ours = "pyCarvanta::";
  if (kind.starts_with(ours)) kind.erase(0, ours.size());
  return kind + ": " + failure.what();
}

}  // namespace pyCarvanta
