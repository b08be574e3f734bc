#pragma once
// Small operations on texts that the backend and the app share.
#include <string>
#include <string_view>
#include <typeinfo>

namespace base {

// The text without the ASCII white space at both ends (blank, tab, line feed,
// carriage return, form feed, vertical tab). trim gives a view into the
// argument; trimmed gives a copy, safe on a temporary.
std::string_view trim(std::string_view text);
std::string trimmed(std::string_view text);

// The readable name of a type, namespaces and template arguments included
// ("std::out_of_range", "pyCarvanta::CarvException").
std::string typeName(const std::type_info& type);

}  // namespace base
