#pragma once
// Small text readings shared by the legacy reader and the converters: white
// space in the Unicode sense, the text form of a cell value and the falsy test
// of the old program's cells.
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace carvantaCore::convertX {

// True for the code points that count as white space (blanks, tabs, line breaks,
// U+001C-U+001F, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000).
bool isSpace(char32_t c);
// The text without white space at both ends (trimRight: at its end only).
std::string_view trim(std::string_view s);
std::string_view trimRight(std::string_view s);
// The words between runs of white space.
std::vector<std::string_view> splitWords(std::string_view s);
// The fields between single tabs (n tabs give n + 1 fields).
std::vector<std::string_view> splitTabs(std::string_view s);
// One or more of the letters A to Z and nothing else.
bool isCapitals(std::string_view s);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);

// The text form of a value: a text as it is, numbers in their decimal writing
// (reals as formatReal writes them), nothing as "None".
std::string textForm(const base::Json& v);
// Nothing, false, 0, 0.0 and the empty text: the values that count as no value.
bool isFalsy(const base::Json& v);
// "'abc'" for a text, the plain text form for every other value (for messages).
std::string quoted(const base::Json& v);

}  // namespace carvantaCore::convertX
