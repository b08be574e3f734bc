#include "app/model/table_text.h"

#include <gtest/gtest.h>

#include "app/base/json_text.h"

namespace app {
namespace {

// A table as "a|b / 1|2" for readable expectations.
std::string shown(const Table& table) {
  std::string out;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) out += " / ";
    for (std::size_t j = 0; j < table[i].size(); ++j) out += (j > 0 ? "|" : "") + table[i][j];
  }
  return out;
}

// A number as its document text: "12" for an integer, "12.0" for a real, "none".
std::string shown(const std::optional<Json>& v) { return v ? writeJson(*v) : "none"; }

TEST(TableText, TheTable) {
  struct Case {
    const char* text;
    const char* rows;
  } tables[] = {
      {"a;b\n1;2\n", "a|b / 1|2"},
      {"a,b;c", "a,b|c"},
      {"x;y,z,w", "x;y|z|w"},
      {"a\tb;c", "a|b;c"},
      {"a;b\n\n1;2\n\n\n", "a|b / | / 1|2"},
      {"a;b;c\n1", "a|b|c / 1||"},
      {"\"x;\"\"y\"\"\";2", "x;\"y\"|2"},
      {"\"line\nbreak\";2", "line\nbreak|2"},
      {"\" a \";b", "a|b"},
      {"", ""},
      {"\n\r\n\r", ""},
      // Beyond the table: CR LF and CR end lines; a quote inside a cell, an
      // unclosed one and one followed by text are plain; a final separator gives
      // an empty last cell; blanks before an opening quote are allowed.
      {"a;b\r\n1;2\r3;4", "a|b / 1|2 / 3|4"},
      {"ab\"c\";d", "ab\"c\"|d"},
      {"\"open;x", "\"open|x"},
      {"\"q\" z;y", "\"q\" z|y"},
      {"a;b;\n", "a|b|"},
      {"  \"p;q\"  ;r", "p;q|r"},
      {"\xEF\xBB\xBF"
       "name\xC2\xA0;x",
       "name|x"},
  };
  for (const auto& t : tables) EXPECT_EQ(shown(parseTable(t.text)), t.rows) << t.text;
  EXPECT_EQ(parseTable("a;b\n1").at(1).size(), 2u);

  struct Number {
    const char* text;
    bool decimalComma;
    const char* value;
  } numbers[] = {
      {"1.234,5", true, "1234.5"},
      {"1,234.5", true, "1234.5"},
      {"1,234.5", false, "1234.5"},
      {"1,5", true, "1.5"},
      {"1,5", false, "1.5"},
      {"1,500", false, "1500"},
      {"1.500", true, "1500"},
      {"1.500", false, "1.5"},
      {"1,234,567", true, "none"},
      {"12 345,5 \xE2\x82\xAC", true, "12345.5"},
      {"\xE2\x88\x92"
       "3",
       true, "-3"},
      {"40 %", true, "40"},
      {"abc", true, "none"},
      {"", true, "none"},
      {"\xE2\x82\xAC", true, "none"},
      {"2,0", true, "2.0"},
      // Beyond the table: units, thin blanks, exponents, signs and junk.
      {"12kg", true, "12"},
      {"3 km", false, "3"},
      {"40 EUR", true, "40"},
      {"1\xE2\x80\xAF"
       "234",
       true, "1234"},
      {"-1.234.567", true, "-1234567"},
      {"1e3", true, "1000"},
      {"1.5e3", false, "1500.0"},
      {"+7", true, "7"},
      {"1,2,3", false, "none"},
      {"12 kg %", true, "none"},
      {"1e999", true, "none"},
      {"--1", true, "none"},
      {"nan", true, "none"},
  };
  for (const auto& n : numbers) EXPECT_EQ(shown(parseNumber(n.text, n.decimalComma)), n.value) << n.text;

  struct Key {
    const char* text;
    const char* key;
  } keys[] = {{"Länge (°)", "lange"}, {"Straße", "strasse"}, {"Nr.", "nr"}, {"Höchst-Durchsatz", "hochstdurchsatz"},
              {"ÄÖÜ Ñ ÇÉ", "aounce"}, {"Καλη 42", "42"}};
  for (const auto& k : keys) EXPECT_EQ(normalize(k.text), k.key) << k.text;

  EXPECT_EQ(tableText({{"a", "b\"c"}, {"1", "2"}}), "a\t\"b\"\"c\"\n1\t2\n");
  EXPECT_EQ(tableText({}), "\n");
  EXPECT_EQ(tableText({{"x;y", "a,b", "r\rs", "t\tu", "l\nm"}}), "x;y\ta,b\t\"r\rs\"\t\"t\tu\"\t\"l\nm\"\n");
}

TEST(TableText, WrittenTablesReadBack) {
  const Table rows{{"name", "note"}, {"tab\there", "say \"hi\""}, {"line\nbreak", ""}, {"x", "y"}};
  EXPECT_EQ(parseTable(tableText(rows)), rows);
}

}  // namespace
}  // namespace app
