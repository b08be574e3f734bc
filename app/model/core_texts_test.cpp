/*
 * Checks the translation of job messages and solution warnings against a small German table kept
 * in memory. `german` loads that table through a function that looks paths up in a map, so no
 * asset files are needed. The message test compares the text for each input, including near misses
 * that must come back unchanged. The warning test builds solution documents from JSON and compares
 * the whole list, which also fixes the order.
 */
#include "app/model/core_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "app/base/json_text.h"

namespace app {
namespace {

Strings german() {
  // Static, so the loader below can use the map without capturing it. The German text needs the J
  // delimiter because it contains a closing parenthesis followed by a quote, which would end a
  // plain raw string.
  static const std::map<std::string, std::string> files{
      {"assets/i18n/en.json", R"({"core.message.solution": "Solved", "core.warning.greatCircle": "Great circle"})"},
      {"assets/i18n/de.json",
       R"J({"core.message.solution": "Lösung gefunden", "core.message.noSolution": "Keine Lösung",
           "core.message.timeLimit": "Zeitlimit nach {seconds} s", "core.message.notPolled": "Nicht abgefragt ({seconds} s)",
           "core.message.cancelled": "Abgebrochen", "core.message.noStart": "Startet nicht",
           "core.message.stopped": "Angehalten",
           "core.warning.ignored": "{attribute} wird bei {type} ignoriert", "core.warning.unlimitedCapacity": "Unbegrenzt: {nodes}",
           "field.demand": "Bedarf", "module.tsp": "Rundreise"})J"},
  };
  return Strings::load(
      [](std::string_view path) -> std::optional<std::string> {
        auto it = files.find(std::string(path));
        // A path outside the map counts as a missing file.
        if (it == files.end()) return std::nullopt;
        return it->second;
      },
      "de");
}

TEST(CoreMessage, RecognisesTheFinalJobMessages) {
  Strings de = german();
  // Messages of a server that may be of any length.
  const std::string digits(200000, '1');
  // Case matters for some messages only: "SOLUTION HAS BEEN FOUND" is recognised, but "The solver
  // process does not start" is not, because of its capital T. Blanks around a known message are
  // ignored, while an unknown one keeps them. "after s" has no digit and "6x0" a wrong character,
  // so both stay English.
  struct Case {
    std::string message;
    std::string text;
  } cases[] = {
      {"Solution has been found", "Lösung gefunden"},
      {"SOLUTION HAS BEEN FOUND", "Lösung gefunden"},
      {"  Solution has been found\n", "Lösung gefunden"},
      {"No solution has been found", "Keine Lösung"},
      {"the solver process does not start", "Startet nicht"},
      {"The solver process does not start", "The solver process does not start"},
      {"solver process has stopped unexpectedly", "Angehalten"},
      {"time limit exceeded - the problem has been stopped after 60.0s", "Zeitlimit nach 60.0 s"},
      {"time limit exceeded - the problem has been stopped after 1234s", "Zeitlimit nach 1234 s"},
      {"Problem has been cancelled - the status has not been requested for more than 30s", "Nicht abgefragt (30 s)"},
      {"Problem has been cancelled", "Abgebrochen"},
      {"problem has been cancelled", "problem has been cancelled"},
      {"  Something else  ", "  Something else  "},
      {"Solution has been found!", "Solution has been found!"},
      {"time limit exceeded - the problem has been stopped after s",
       "time limit exceeded - the problem has been stopped after s"},
      {"time limit exceeded - the problem has been stopped after 6x0s",
       "time limit exceeded - the problem has been stopped after 6x0s"},
      {"time limit exceeded - the problem has been stopped after " + digits + "s", "Zeitlimit nach " + digits + " s"},
      {"Problem has been cancelled - the status has not been requested for more than " + digits + ".5s",
       "Nicht abgefragt (" + digits + ".5 s)"},
      {digits, digits},
  };
  // Only the first 100 characters are printed on a failure, as some messages hold 200000 digits.
  for (const auto& c : cases) EXPECT_EQ(coreMessage(de, c.message), c.text) << c.message.substr(0, 100);
}

TEST(CoreWarnings, TranslatedByCodeWhereKnown) {
  Strings de = german();
  // The return type is a plain value, so the object is copied and outlives the parsed document.
  auto solution = [](std::string_view json) { return readJson(json).asObject(); };
  // Two warnings but one code: even the known code is not used.
  EXPECT_EQ(coreWarnings(de, solution(R"({"warnings": ["w1", "w2"], "warningCodes": [{"code": "greatCircle"}]})")),
            (std::vector<std::string>{"w1", "w2"}));
  // "demand" and "tsp" have names in the table and are replaced by them; "colour" and "xyz" have
  // none and appear as they are. The unknown code in the middle leaves "w2" between two translated
  // texts.
  EXPECT_EQ(coreWarnings(de, solution(R"({"warnings": ["w1", "w2", "w3"], "warningCodes": [
                 {"code": "ignored", "attribute": "demand", "type": "tsp"},
                 {"code": "neverHeardOf"},
                 {"code": "ignored", "attribute": "colour", "type": "xyz"}]})")),
            (std::vector<std::string>{"Bedarf wird bei Rundreise ignoriert", "w2", "colour wird bei xyz ignoriert"}));
  // "nodes" is neither an attribute nor a type, so its text is inserted without a lookup. The
  // warning 5 is a number and comes out as the text "5".
  EXPECT_EQ(
      coreWarnings(
          de,
          solution(
              R"({"warnings": ["u", 5], "warningCodes": [{"code": "unlimitedCapacity", "nodes": "A, B"}, {"code": "x"}]})")),
      (std::vector<std::string>{"Unbegrenzt: A, B", "5"}));
  // Without codes the warnings stay as they are, and without warnings the list is empty.
  EXPECT_EQ(coreWarnings(de, solution(R"({"warnings": ["w"]})")), (std::vector<std::string>{"w"}));
  EXPECT_TRUE(coreWarnings(de, solution("{}")).empty());
  // English stands in for a code the German table lacks.
  EXPECT_EQ(coreWarnings(de, solution(R"({"warnings": ["w"], "warningCodes": [{"code": "greatCircle"}]})")),
            (std::vector<std::string>{"Great circle"}));
}

}  // namespace
}  // namespace app
