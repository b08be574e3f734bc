/*
 * Pins down the exact text an exception carries: the prefix, the lines added for run messages and
 * the replacement of ill-formed bytes.
 */
#include "pyModra/ModraException.h"

#include <gtest/gtest.h>

#include "pyModra/ModraMsg.h"

namespace pyModra {
namespace {

std::shared_ptr<ModraMsg> message(const std::string& type, const std::string& module, const std::string& location,
                                  const std::string& description) {
  auto m = std::make_shared<ModraMsg>();
  m->setType(type);
  m->setModule(module);
  m->setLocation(location);
  m->setDescription(description);
  return m;
}

// The search for "ERROR:" covers the whole text, not just its start, so an exception built from
// another's text comes out unchanged.
TEST(ModraException, PrefixIsAddedOnceAndKeptWhereverItStands) {
  EXPECT_EQ(ModraException("No solution found").msg(), "ERROR: No solution found");
  EXPECT_EQ(ModraException("at start ERROR: inside").msg(), "at start ERROR: inside");
  const ModraException first("modra terminated with exit code 2");
  const ModraException again(first.msg());
  EXPECT_EQ(again.msg(), first.msg());
  EXPECT_STREQ(again.what(), first.msg().c_str());
}

// Each description is decoded while the text is built, so "x &lt; y" shows as "x < y". An empty
// list adds no line feed.
TEST(ModraException, RunMessagesFollowOnePerLineWithDescriptionsDecodedOnceMore) {
  const ModraException e("Modra finished with errors",
                         ModraException::MessageList{message("error", "parser", "model.modra:3", "x &lt; y"),
                                                     message("warning", "gen", "", "plain")});
  EXPECT_EQ(e.msg(),
            "ERROR: Modra finished with errors\n"
            "error in module <parser> at location <model.modra:3> x < y\n"
            "warning in module <gen> at location <> plain");
  EXPECT_EQ(ModraException("empty", ModraException::MessageList{}).msg(), "ERROR: empty");
}

// The byte 0xff occurs nowhere in UTF-8; the three expected bytes are U+FFFD encoded.
TEST(ModraException, IllFormedBytesOfAnErrorOutputDoNotBreakTheText) {
  const ModraException e(std::string("bad \xff byte"));
  EXPECT_EQ(e.msg(), "ERROR: bad \xEF\xBF\xBD byte");
}

}  // namespace
}  // namespace pyModra
