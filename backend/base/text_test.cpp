#include "base/text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace base {
namespace {

TEST(Text, TrimTakesAsciiWhiteSpaceOffBothEndsOnly) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"  a b \t", "a b"}, {"\f\v\r\nx\n", "x"},       {"", ""},
      {" \t\n ", ""},      {"\xC2\xA0!", "\xC2\xA0!"},  // a no-break space is no ASCII blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.text), c.expected) << c.text;
    EXPECT_EQ(trimmed(c.text), c.expected) << c.text;
  }
}

TEST(Text, TypeNamesAreReadable) {
  EXPECT_EQ(typeName(typeid(std::out_of_range)), "std::out_of_range");
  EXPECT_EQ(typeName(typeid(std::vector<int>)), "std::vector<int, std::allocator<int> >");
}

}  // namespace
}  // namespace base
