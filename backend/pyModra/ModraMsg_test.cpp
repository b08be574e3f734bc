/*
 * Checks reading and writing of messages files, with golden files from the test data and with
 * short texts built on a shared header. The cases cover which lines count, how entities are
 * decoded, what a second read keeps, which source wins and the exact wording of the refusals. The
 * writing test compares the full text and then reads it back, so reader and writer are held to the
 * same layout.
 */
#include "pyModra/ModraMsg.h"

#include <gtest/gtest.h>

#include "pyModra/ModraDefs.h"
#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

// The two header lines the reader requires. Text appended to them starts at the third line, the
// first one that is searched for sections.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraMessages version=\"1.1\">\n";

using testing::refusal;

TEST(ModraMessages, GoldenErrorFileIsReadIntoItsMessages) {
  ModraMessages messages((testing::testdata() / "run_errors.mmsg").string());
  // Naming a file does not read it: the status stays unknown until readModraMessages is called.
  EXPECT_EQ(messages.modraStatus(), MODRA_UNKNOWN);
  messages.readModraMessages();
  EXPECT_EQ(messages.modraStatus(), MODRA_FAILED);
  EXPECT_EQ(messages.modraMessage(), "Model has errors & warnings");
  const auto list = messages.modraMessageList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->type(), "error");
  EXPECT_EQ(list[0]->module(), "parser");
  EXPECT_EQ(list[0]->location(), "pMedian.modra:12");
  EXPECT_EQ(list[0]->description(), "syntax error near \"sum\" <here>");
  EXPECT_EQ(list[1]->location(), "pMedian.modra");
  // The file holds &amp;amp; here, and one decoding leaves &amp;. The exception text further down
  // shows a plain & because it decodes again.
  EXPECT_EQ(list[1]->description(), "option &amp; ignored");
  // Single quotes are no attribute values.
  EXPECT_EQ(list[2]->type(), "");
  EXPECT_EQ(list[2]->module(), "");
  // The exception decodes the description once more.
  const ModraException e("Modra finished with errors", list);
  EXPECT_EQ(e.msg(),
            "ERROR: Modra finished with errors\n"
            "error in module <parser> at location <pMedian.modra:12> syntax error near \"sum\" <here>\n"
            "warning in module <solver> at location <pMedian.modra> option & ignored\n"
            " in module <> at location <> ");
}

// A line matcher that recursed once per character could run out of stack at this length. The
// entity at the very end shows that the value is read and decoded to its last character.
TEST(ModraMessages, AHundredThousandCharacterDescriptionIsRead) {
  const std::string description(100000, 'd');
  ModraMessages messages;
  messages.readModraMessages(kHead + "\t<messages numberOfMessages=\"1\">\n\t\t<message type=\"error\" module=\"m\" " +
                             "location=\"l\" description=\"" + description + " &amp; end\"/>\n\t</messages>\n");
  ASSERT_EQ(messages.modraMessageList().size(), 1u);
  EXPECT_EQ(messages.modraMessageList()[0]->description(), description + " & end");
}

// Neither letter case nor a leading blank is forgiven, and an empty status counts as unknown
// rather than as normal.
TEST(ModraMessages, StatusWordsMustMatchExactly) {
  const struct {
    const char* status;
    int code;
  } cases[] = {{"normal", MODRA_OK},      {"warning", MODRA_WARNINGS}, {"error", MODRA_FAILED},
               {"Normal", MODRA_UNKNOWN}, {" normal", MODRA_UNKNOWN},  {"", MODRA_UNKNOWN}};
  for (const auto& c : cases) {
    ModraMessages messages;
    messages.readModraMessages(kHead + "\t<general>\n\t\t<generalStatus>" + c.status +
                               "</generalStatus>\n\t</general>\n");
    EXPECT_EQ(messages.modraStatus(), c.code) << c.status;
  }
}

// Three lines are passed over, each for its own reason: a status before <general> opens, a second
// element on a line whose first one was already taken, and a message with no <messages> section
// around it.
TEST(ModraMessages, LinesOutsideTheirSectionOrAfterTheFirstElementAreNotRead) {
  ModraMessages messages;
  messages.readModraMessages(kHead +
                             "<generalStatus>error</generalStatus>\n"
                             "\t<general>\n"
                             "\t\t<message>first</message><generalStatus>error</generalStatus>\n"
                             "\t</general>\n"
                             "<message type=\"error\"/>\n");
  EXPECT_EQ(messages.modraStatus(), MODRA_UNKNOWN);
  EXPECT_EQ(messages.modraMessage(), "first");
  EXPECT_TRUE(messages.modraMessageList().empty());
}

TEST(ModraMessages, HeaderFailures) {
  const struct {
    std::optional<std::string> text;
    const char* message;
  } cases[] = {
      {std::nullopt, "ERROR: Neither modraMessageFile nor modraMessageString defined"},
      {"", "ERROR: ModraMessages string - is not a XML file!"},
      {"<ModraMessages>\n<?xml version=\"1.0\"?>\n", "ERROR: ModraMessages string - is not a XML file!"},
      {"<?xml version=\"1.0\"?>\n\n<ModraMessages>\n", "ERROR: Cant't read ModraMessages string - wrong file type!"},
  };
  for (const auto& c : cases) {
    ModraMessages messages;
    EXPECT_EQ(refusal([&] { messages.readModraMessages(c.text); }), c.message);
  }
  // The header alone is enough: no section and no closing root tag is demanded, and the result is
  // an empty list with an unknown status.
  ModraMessages header;
  header.readModraMessages(kHead);
  EXPECT_EQ(header.modraStatus(), MODRA_UNKNOWN);
  EXPECT_TRUE(header.modraMessageList().empty());
}

// Once a file is named there is no falling back to the string, even if the file does not exist. A
// folder is refused in the same way, since the name has to belong to a regular file.
TEST(ModraMessages, AFileNameWinsOverAStringAndMustNameAFile) {
  testing::TempDir dir;
  ModraMessages missing((dir / "none.mmsg").string());
  EXPECT_EQ(refusal([&] { missing.readModraMessages(kHead); }), "ERROR: MODRA failed.");
  ModraMessages folder(dir.path().string());
  EXPECT_EQ(refusal([&] { folder.readModraMessages(); }), "ERROR: MODRA failed.");
  ModraMessages file((testing::testdata() / "run_warning.mmsg").string());
  file.readModraMessages(kHead + "\t<general>\n\t\t<generalStatus>error</generalStatus>\n\t</general>\n");
  // The file says warning and the string says error, so this code proves that the file was read.
  EXPECT_EQ(file.modraStatus(), MODRA_WARNINGS);
}

TEST(ModraMessages, ASecondReadMakesANewListAndKeepsFieldsItLacks) {
  ModraMessages messages((testing::testdata() / "run_errors.mmsg").string());
  messages.readModraMessages();
  const auto first = messages.modraMessageList();
  ModraMessages again;
  again.readModraMessages(testing::readFile(testing::testdata() / "run_errors.mmsg"));
  // This text has no <general> section, so status and message stay as the first read left them.
  // The list holds 1 message and not 4, because lists are replaced and not joined.
  again.readModraMessages(kHead + "\t<messages>\n\t\t<message type=\"warning\"/>\n\t</messages>\n");
  EXPECT_EQ(again.modraStatus(), MODRA_FAILED);
  EXPECT_EQ(again.modraMessage(), "Model has errors & warnings");
  EXPECT_EQ(again.modraMessageList().size(), 1u);
  EXPECT_EQ(first.size(), 3u);
}

// Fixes the written text byte for byte, including tabs, the message count and the order of the
// attributes. A stored &amp; has to be written as &amp;amp; or the second read would lose a level
// of escaping.
TEST(ModraMessages, WrittenFilesReadBackAndMatchTheLayout) {
  testing::TempDir dir;
  ModraMessages source((testing::testdata() / "run_errors.mmsg").string());
  source.readModraMessages();
  const std::string path = (dir / "out.mmsg").string();
  source.writeModraMessages(path);
  EXPECT_EQ(testing::readFile(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ModraMessages version=\"1.1\">\n"
            "\t<general>\n"
            "\t\t<instanceName>pMedian.modra</instanceName>\n"
            "\t\t<generalStatus>error</generalStatus>\n"
            "\t\t<message>Model has errors &amp; warnings</message>\n"
            "\t\t<modraVersion>1.0.2</modraVersion>\n"
            "\t</general>\n"
            "\t<messages numberOfMessages=\"3\">\n"
            "\t\t<message type=\"error\" module=\"parser\" location=\"pMedian.modra:12\" description=\"syntax error "
            "near &quot;sum&quot; &lt;here&gt;\"/>\n"
            "\t\t<message type=\"warning\" module=\"solver\" location=\"pMedian.modra\" description=\"option "
            "&amp;amp; ignored\"/>\n"
            "\t\t<message type=\"\" module=\"\" location=\"\" description=\"\"/>\n"
            "\t</messages>\n"
            "</ModraMessages>\n");
  ModraMessages back(path);
  back.readModraMessages();
  EXPECT_EQ(back.modraStatus(), MODRA_FAILED);
  ASSERT_EQ(back.modraMessageList().size(), 3u);
  // Comparing descriptions after the round trip shows that quotes, angle brackets and ampersands
  // come back unchanged.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.modraMessageList()[i]->description(), source.modraMessageList()[i]->description());
  }
  // An object that never read anything can still be written. It replaces the earlier file at the
  // same path, and its empty list leaves out the <messages> section.
  ModraMessages empty;
  empty.writeModraMessages(path);
  EXPECT_EQ(testing::readFile(path).find("<messages"), std::string::npos);
  // The parent folders do not exist and are not created by the write, so it has to be refused with
  // the file's name in the message.
  EXPECT_EQ(refusal([&] { empty.writeModraMessages((dir / "no/such/folder.mmsg").string()); }),
            "ERROR: IO error for ModraMessage file " + (dir / "no/such/folder.mmsg").string());
}

}  // namespace
}  // namespace pyModra
