#pragma once
// Character references of HTML5 (named, decimal and hexadecimal) replaced by
// their characters, as an HTML parser does in text.
#include <string>
#include <string_view>

namespace pyModra {

// A text without "&" comes back unchanged. A named reference is the longest
// name of the HTML5 list that follows the "&" (the legacy names also without
// their ";"); an unknown name stays as it is. A numeric reference takes an
// optional ";"; 0, surrogates and values above U+10FFFF give U+FFFD, and
// 0x80-0x9F give the characters of the windows-1252 table.
std::string decodeHtml(std::string_view text);

}  // namespace pyModra
