/*
 * Checks the text helpers on literal inputs: each kind of line boundary, trimming and splitting at
 * blanks, path components, line ends, UTF-8 validity and markup escapes.
 */
#include "pyModra/textTools.h"

#include <gtest/gtest.h>

namespace pyModra::text {
namespace {

TEST(TextTools, LinesEndAtEveryBoundary) {
  // The letters after the hex escapes start at g on purpose of parsing: a hex digit there would be
  // read as part of the escape.
  const std::string text = "a\nb\r\nc\rd\ve\ff\x1cg\x1dh\x1ei\xC2\x85j\xE2\x80\xA8k\xE2\x80\xA9l\n";
  std::vector<std::string> got;
  for (const auto line : splitLines(text)) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
  EXPECT_TRUE(splitLines("").empty());
  EXPECT_EQ(splitLines("\n\n").size(), 2u);
  EXPECT_EQ(splitLines("\xC3\xA9\xE2\x80\xAA").size(), 1u);  // é and U+202A are no boundaries
}

TEST(TextTools, TrimSplitAndPaths) {
  // The no-break space at the end takes two bytes, and trim has to remove both.
  EXPECT_EQ(trim(" \t a b \xC2\xA0\n"), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(splitAtSpace("  -opt  highs\ttime_limit=10 "),
            (std::vector<std::string>{"-opt", "highs", "time_limit=10"}));
  EXPECT_EQ(lastPathComponent("C:\\models\\x.modra"), "x.modra");
  EXPECT_EQ(lastPathComponent("D:x.modra"), "x.modra");
  // A colon counts as a drive mark just in second place, so the ":12" stays.
  EXPECT_EQ(lastPathComponent("/tmp/a/x.modra:12"), "x.modra:12");
  EXPECT_EQ(lastPathComponent("dir/"), "");
  EXPECT_EQ(normaliseLineEnds("a\r\nb\rc\n"), "a\nb\nc\n");
  EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(escapeMarkup("a<b> & \"c\" &amp;"), "a&lt;b&gt; &amp; \"c\" &amp;amp;");
}

}  // namespace
}  // namespace pyModra::text
