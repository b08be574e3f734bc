#pragma once
// Small text helpers of the client: UTF-8 checks, line splitting, trimming and
// path components, with the character classes the result files rely on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pyModra::text {

bool isValidUtf8(std::string_view s);
// The position of the first byte that starts no well-formed UTF-8 character, or npos.
std::size_t firstInvalidUtf8(std::string_view s);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view s);

// Number of code points (the width that "%-20s" pads to).
std::size_t codePointCount(std::string_view s);

// White space in the Unicode sense (what trimming and splitting at blanks use).
bool isUnicodeSpace(char32_t codePoint);

// Splits at every line boundary (LF, CR LF, CR, VT, FF, U+001C-U+001E, U+0085,
// U+2028, U+2029); the boundaries are dropped and a final one adds no line.
// The text must be valid UTF-8.
std::vector<std::string_view> splitLines(std::string_view s);

// CR LF and lone CR become LF.
std::string normaliseLineEnds(std::string_view s);

// The text without white space at either end.
std::string_view trim(std::string_view s);

// The pieces between runs of white space (no empty pieces).
std::vector<std::string> splitAtSpace(std::string_view s);

// The text with "&", "<" and ">" written as &amp; &lt; &gt;, the escapes of the
// markup files that the program and the client exchange (quotes stay as they are).
std::string escapeMarkup(std::string_view s);

// What follows the last "/" or "\"; a leading drive ("C:") is dropped too.
std::string lastPathComponent(std::string_view s);

// A word character of the result-file patterns: an ASCII letter, digit or "_",
// or a code point beyond ASCII that is no white space.
bool isWordAt(std::string_view s, std::size_t pos, std::size_t* length);

}  // namespace pyModra::text
