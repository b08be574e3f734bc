/*
 * Pins down which characters the text predicates of ModraTools accept, with the empty text and
 * bytes outside ASCII as the edge cases.
 */
#include "pyModra/ModraTools.h"

#include <gtest/gtest.h>

namespace pyModra {
namespace {

TEST(ModraTools, TextChecksUseTheirAsciiClasses) {
  EXPECT_FALSE(ModraTools::stringContainsWhitespace(""));
  EXPECT_TRUE(ModraTools::stringContainsWhitespace("a b"));
  EXPECT_TRUE(ModraTools::stringContainsWhitespace("a\tb"));
  EXPECT_TRUE(ModraTools::stringContainsWhitespace("a\nb"));
  EXPECT_TRUE(ModraTools::stringContainsWhitespace("a\rb"));
  EXPECT_FALSE(
      ModraTools::stringContainsWhitespace("a\xC2\xA0"
                                           "b"));  // no-break space

  // The characters are judged one by one, not their order, so "+-.." and the empty text pass while
  // the 'e' of "1e5" fails.
  for (const char* yes : {"12.5", "-3", "+7", "", "+-.."}) EXPECT_TRUE(ModraTools::strIsNumber(yes)) << yes;
  for (const char* no : {"1e5", "1,5", " 12", "NaN"}) EXPECT_FALSE(ModraTools::strIsNumber(no)) << no;

  EXPECT_TRUE(ModraTools::strIsValidIndex("node_1.a-b"));
  EXPECT_TRUE(ModraTools::strIsValidIndex(""));
  for (const char* no : {"a b", "a/b", "\xC3\xA4"}) EXPECT_FALSE(ModraTools::strIsValidIndex(no)) << no;

  EXPECT_TRUE(ModraTools::strContains("abc", "bc"));
  // The empty text is found in any text; the text to search in comes first.
  EXPECT_TRUE(ModraTools::strContains("abc", ""));
  EXPECT_FALSE(ModraTools::strContains("bc", "abc"));
}

}  // namespace
}  // namespace pyModra
