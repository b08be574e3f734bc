#include "runner/commandLine.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(CommandLine, ArgumentsAfterTheProgramNameInOrder) {
  const char* argv[] = {"/opt/CarvantaStudio", "a.crva", "-x", "", "Köln.crva"};
  EXPECT_EQ(commandLineArguments(5, argv), (std::vector<std::string>{"a.crva", "-x", "", "Köln.crva"}));
  EXPECT_TRUE(commandLineArguments(1, argv).empty());
}

TEST(CommandLine, InvalidAndLongArguments) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xff"
       "abc",
       ""},                                                // no UTF-8
      {"ab\xc3", ""},                                      // cut-off sequence
      {"\xed\xa0\x80", ""},                                // a surrogate written as UTF-8
      {std::string(32767, 'a'), std::string(32767, 'a')},  // exactly the limit
      {std::string(40000, 'a'), std::string(32767, 'a')},  // cut at the limit
      // A character outside the BMP takes two units; cut between them it is lost.
      {std::string(32766, 'a') + "\xf0\x9f\x9a\x9a", ""},
      {std::string(32765, 'a') + "\xf0\x9f\x9a\x9a"
                                 "b",
       std::string(32765, 'a') + "\xf0\x9f\x9a\x9a"},
      // Invalid bytes beyond the cut are never read.
      {std::string(32767, 'a') + "\xff", std::string(32767, 'a')},
  };
  for (const Case& c : cases) {
    const std::string got = argumentText(c.in);
    EXPECT_TRUE(got == c.out) << "input of " << c.in.size() << " bytes gave " << got.size() << " bytes, not "
                              << c.out.size();
  }
}

}  // namespace
}  // namespace runner
