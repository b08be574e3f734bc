#include "base/utf8.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Utf8, CodePointsOfEachLengthGoBothWays) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes);
    char32_t cp = 0;
    std::size_t length = 0;
    ASSERT_TRUE(decodeUtf8(out, 1, &cp, &length)) << c.bytes;
    EXPECT_EQ(cp, c.codePoint);
    EXPECT_EQ(length, c.bytes.size());
  }
}

TEST(Utf8, IllFormedSequencesAreRefused) {
  const std::string cases[] = {
      "\x80",              // a continuation byte first
      "\xC3",              // cut off
      "\xC3(",             // no continuation byte
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF8\x88\x80\x80",  // no lead byte
  };
  for (const std::string& bytes : cases) {
    char32_t cp = 0;
    std::size_t length = 0;
    EXPECT_FALSE(decodeUtf8(bytes, 0, &cp, &length)) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace base
