/*
 * Checks the three matchers on short lines, with near misses next to the matches: wrong closing
 * tags, unclosed quotes and pieces out of order.
 */
#include "pyModra/lineMatch.h"

#include <gtest/gtest.h>

namespace pyModra::lineMatch {
namespace {

TEST(LineMatch, ElementsNeedTheirOwnClosingTag) {
  // The text of a is followed by the closing tag of b, so the search has to go on to name.
  const auto e = findElement("\t<a>x</b> <name>text &amp;</name><other>y</other>");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "name");
  EXPECT_EQ(e->text, "text &amp;");
  EXPECT_EQ(findElement("<a>x<b>y</b></a>")->name, "b");  // the text of a holds no "<"
  EXPECT_FALSE(findElement("<a>never closed"));
  EXPECT_FALSE(findElement("<>x</>"));
  ASSERT_TRUE(findElement("<e></e>"));
  EXPECT_EQ(findElement("<e></e>")->text, "");
}

TEST(LineMatch, AttributesLeftToRight) {
  // x has single quotes and broken lacks its closing quote, so both are left out. description
  // follows a quote without a space and still counts.
  const auto found = findAttributes("<message type = \"error\" x='y' module=\"m\"description=\"d\" broken=\"open");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], (std::pair<std::string_view, std::string_view>{"type", "error"}));
  EXPECT_EQ(found[1].first, "module");
  EXPECT_EQ(found[2], (std::pair<std::string_view, std::string_view>{"description", "d"}));
}

TEST(LineMatch, QuotedSequencesMustFollowEachOtherExactly) {
  const std::vector<std::string_view> pieces = {"<solution idx=", " status=", " value="};
  const auto ok = findQuotedSequence("  <solution idx=\"0\" status=\"\" value=\"1.5\"> rest", pieces);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (std::vector<std::string_view>{"0", "", "1.5"}));
  // The second blank before status is enough to fail, since the piece " status=" must start right
  // after the quote.
  EXPECT_FALSE(findQuotedSequence("<solution idx=\"0\"  status=\"s\" value=\"1\">", pieces));
  EXPECT_FALSE(findQuotedSequence("<solution status=\"s\" idx=\"0\" value=\"1\">", pieces));
  // A failed start does not hide a later one.
  EXPECT_TRUE(findQuotedSequence("<solution idx=\"0\"> <solution idx=\"1\" status=\"s\" value=\"2\">", pieces));
}

}  // namespace
}  // namespace pyModra::lineMatch
