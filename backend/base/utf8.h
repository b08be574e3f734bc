#pragma once
// UTF-8 code points: reading one from a text and writing one.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Reads the code point that starts at s[pos] (pos < s.size()); its byte length
// goes to *length. False for a sequence that is not well-formed UTF-8: a stray
// or missing continuation byte, a cut-off end, an overlong form, a surrogate or
// a value beyond U+10FFFF.
bool decodeUtf8(std::string_view s, std::size_t pos, char32_t* codePoint, std::size_t* length);

// Appends the UTF-8 bytes of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace base
