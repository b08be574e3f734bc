/*
 * Checks folding, ranking, passages and the book cache against small in-memory assets, then the
 * help texts the app ships. Most cases put JSON into an Assets map, hand its reader to a
 * HelpLibrary and search the loaded book. The last test reads the real resources instead, so it
 * depends on their content and fails when a translation drifts from the English one.
 */
#include "app/help/help.h"

#include <gtest/gtest.h>

#include <map>

namespace app {
namespace {

// "size" has no keywords, and its title shares no word with its body, so a test can tell which
// field matched. "both" and "body" spread the same two terms over different fields for the
// ranking.
const char* kEnglish = R"([
  {"id": "start", "title": "Getting started", "keywords": "begin first", "body": "Open a file.\nThen **solve** it."},
  {"id": "size", "title": "Größe der Fahrzeuge", "body": "- Capacity of vehicles and trucks.\n- Another line"},
  {"id": "both", "title": "Vehicle capacity", "body": "Nothing here."},
  {"id": "body", "title": "Other", "keywords": "vehicle", "body": "The capacity matters. Second sentence."},
  {"id": "long", "title": "Long", "body": "x"}
])";

// The reader captures this, so an Assets object must stay in place while a library uses it. Later
// changes to files are seen by the next read, and reads also counts lookups that find nothing.
struct Assets {
  std::map<std::string, std::string> files;
  int reads = 0;
  AssetReader reader() {
    return [this](std::string_view path) -> std::optional<std::string> {
      ++reads;
      auto it = files.find(std::string(path));
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST(HelpBook, FoldsAccentsUmlautsAndSharpS) {
  EXPECT_EQ(HelpBook::fold("Größe"), "grosse");
  EXPECT_EQ(HelpBook::fold("GROESSE"), "grosse");
  EXPECT_EQ(HelpBook::fold("Grösse"), "grosse");
  // œ passes through oe to o, and the typographic apostrophe becomes the plain one.
  EXPECT_EQ(HelpBook::fold("Über Café Ñandú œuvre l’été"), "uber cafe nandu ouvre l'ete");
}

TEST(HelpBook, SearchRanksAndCutsSnippets) {
  Assets assets{{{"assets/help/en.json", kEnglish}}};
  HelpLibrary library(assets.reader());
  auto book = library.load("en");
  std::vector<std::string> found;
  // "both" scores 5 + 5 = 10 by its title, "body" 3 for the keyword and 1 for its text, "size" 1 +
  // 1 by text alone. "both" has no passage because neither term is in its body.
  for (const HelpHit& h : book->search("vehicle capacity")) found.push_back(h.topic->id + ": " + h.snippet);
  // both terms in the title (10) before keywords and body (3 + 1 + 1 = 5... and body) and body only
  EXPECT_EQ(found, (std::vector<std::string>{"both: ", "body: The capacity matters.",
                                             "size: Capacity of vehicles and trucks."}));
  auto size = book->search("grosse");
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(size[0].topic->id, "size");
  EXPECT_EQ(book->search("GROESSE").size(), 1u);
  // The newline before "Then" starts the passage, and the asterisks are gone.
  EXPECT_EQ(book->search("solve")[0].snippet, "Then solve it.");
  EXPECT_TRUE(book->search("capacity zebra").empty());  // every term must be found
  auto all = book->search("   ");
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].topic->id, "start");
  EXPECT_EQ(all[0].snippet, "");
  EXPECT_EQ(book->topic("size")->title, "Größe der Fahrzeuge");
  EXPECT_EQ(book->topic("nope"), nullptr);
}

TEST(HelpBook, LongPassagesAreCut) {
  std::string sentence = "Intro. " + std::string(150, 'a') + " target here.";
  Assets assets{{{"assets/help/en.json", R"([{"id": "x", "title": "T", "body": ")" + sentence + R"("}])"}}};
  HelpLibrary library(assets.reader());
  auto hits = library.load("en")->search("target");
  ASSERT_EQ(hits.size(), 1u);
  // The passage starts after "Intro." and is 163 characters long, so the cut removes even the word
  // searched for. The 140 characters below are the longest passage kept whole.
  EXPECT_EQ(hits[0].snippet, std::string(137, 'a') + "…");
  std::string exact(140, 'b');
  Assets short_{{{"assets/help/en.json", R"([{"id": "x", "title": "T", "body": ")" + exact + R"("}])"}}};
  HelpLibrary other(short_.reader());
  EXPECT_EQ(other.load("en")->search("b")[0].snippet, exact);
}

TEST(HelpLibrary, EnglishStandsInAndBooksAreReadOnce) {
  Assets assets{
      {{"assets/help/en.json", kEnglish}, {"assets/help/de.json", R"([{"id": "de", "title": "T", "body": "B"}])"}}};
  HelpLibrary library(assets.reader());
  auto es = library.load("es");
  EXPECT_EQ(es->topics().size(), 5u);
  int reads = assets.reads;
  EXPECT_EQ(library.load("es"), es);
  EXPECT_EQ(assets.reads, reads);
  EXPECT_EQ(library.load("de")->topics()[0].id, "de");
}

TEST(HelpLibrary, RefusesBadAssetsAndKeepsNothing) {
  Assets assets{{{"assets/help/en.json", R"([{"id": "x", "body": "no title"}])"}}};
  HelpLibrary library(assets.reader());
  EXPECT_THROW(library.load("en"), AssetError);
  // The same library succeeds once the asset is mended, which it could not if the failure had been
  // cached.
  assets.files["assets/help/en.json"] = R"([{"id": "x", "title": "T", "body": "B"}])";
  EXPECT_EQ(library.load("en")->topics().size(), 1u);
  Assets broken{{{"assets/help/en.json", "{"}}};
  // "fr" has no asset here, so the malformed English one is what fails.
  EXPECT_THROW(HelpLibrary(broken.reader()).load("fr"), AssetError);
  Assets none;
  EXPECT_THROW(HelpLibrary(none.reader()).load("en"), AssetError);
}

// The topics the app ships: the same ids in every language, each with a title
// and a body, and each found first by the words of its own title.
TEST(HelpAssets, SameTopicsInEveryLanguage) {
  HelpLibrary library(resourceAssets());
  auto english = library.load("en");
  ASSERT_GE(english->topics().size(), 15u);
  std::vector<std::string> ids;
  for (const HelpTopic& t : english->topics()) ids.push_back(t.id);
  for (const std::string language : {"de", "en", "es", "fr"}) {
    // load() would quietly return the English book for a missing file, and the comparison of ids
    // below would then pass.
    ASSERT_TRUE(resourceAssets()("assets/help/" + language + ".json")) << language;  // no English stand-in
    auto book = library.load(language);
    std::vector<std::string> got;
    for (const HelpTopic& t : book->topics()) {
      got.push_back(t.id);
      EXPECT_FALSE(t.title.empty()) << language << " " << t.id;
      EXPECT_GT(t.body.size(), 80u) << language << " " << t.id;
      const auto hits = book->search(t.title);
      ASSERT_FALSE(hits.empty()) << language << " " << t.title;
      // Ties keep book order, so this also fails when an earlier topic scores as high on the same
      // words.
      EXPECT_EQ(hits.front().topic->id, t.id) << language << " " << t.title;
      // Compares addresses: a duplicate id would return the earlier topic.
      EXPECT_EQ(book->topic(t.id), &t);
    }
    EXPECT_EQ(got, ids) << language;
  }
}

}  // namespace
}  // namespace app
