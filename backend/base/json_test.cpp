/*
 * Pins the reader's results and fault messages, and the exact text of the writers, with GoogleTest
 * cases that share no state and can run in any order. Writer cases usually build their input with
 * parseJson, so a change in the reader can also show up as a failing writer test. Expected output
 * is compared as text, which makes a changed blank, escape or digit a failure. JSON inputs stand
 * mostly in raw string literals so that backslash escapes reach the parser untouched, while \x
 * escapes spell out UTF-8 bytes in expected values.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace base {
namespace {

TEST(FormatReal, ShortestRoundTripInTheSystemLayout) {
  // The rows around 1e16 and 1e-05 mark where the layout switches: 1e15 is still written out as
  // 1000000000000000.0 but 1e16 becomes 1e+16, and 0.0001 stays positional but 1e-05 does not.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},         {100.0, "100.0"},   {-0.0, "-0.0"},       {0.0, "0.0"},
      {1e-05, "1e-05"},     {0.0001, "0.0001"}, {1e16, "1e+16"},      {1e15, "1000000000000000.0"},
      {0.1, "0.1"},         {2.5, "2.5"},       {1.5e-07, "1.5e-07"}, {123456789012345678.0, "1.2345678901234568e+17"},
      {-12.375, "-12.375"}, {1e100, "1e+100"},  {5e-324, "5e-324"},   {0.30000000000000004, "0.30000000000000004"},
  };
  // Comparing texts rather than doubles is what tells -0.0 from 0.0, since the two are equal as
  // numbers.
  for (const auto& c : cases) EXPECT_EQ(formatReal(c.value), c.text) << c.text;
  // These words are lower case, unlike the NaN and Infinity that the JSON writers put out.
  EXPECT_EQ(formatReal(std::nan("")), "nan");
  EXPECT_EQ(formatReal(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(formatReal(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(ParseJson, KeepsOrderTypesAndNonFiniteWords) {
  // 18446744073709551615 is 2^64 - 1, too large for int64 but still a uint64. 1e400 is beyond the
  // range of double and is read as infinity, not refused.
  Json v = parseJson(R"( {"b": 1, "a": [2.0, -3, 18446744073709551615, 1e400], "n": NaN, "i": -Infinity, "c": null} )");
  ASSERT_TRUE(v.is_object());
  std::vector<std::string> keys;
  for (auto& [k, _] : v.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "n", "i", "c"}));
  // is_number_integer holds for signed and unsigned values alike, so it only rules out a real
  // here; the uint64 case needs is_number_unsigned.
  EXPECT_TRUE(v["b"].is_number_integer());
  EXPECT_TRUE(v["a"][0].is_number_float());
  EXPECT_TRUE(v["a"][2].is_number_unsigned());
  EXPECT_TRUE(std::isinf(v["a"][3].get<double>()));
  // NaN never equals itself, so it needs isnan where the infinity below can be compared directly.
  EXPECT_TRUE(std::isnan(v["n"].get<double>()));
  EXPECT_EQ(v["i"].get<double>(), -std::numeric_limits<double>::infinity());
}

TEST(ParseJson, DuplicateKeyKeepsFirstPlaceAndLastValue) {
  Json v = parseJson(R"({"a": 1, "b": 2, "a": 3})");
  EXPECT_EQ(writeProtocol(v), R"({"a": 3, "b": 2})");
  // The same in an object large enough that its keys are found through an index,
  // for keys met before the index exists and after.
  std::string text = "{", expected = "{";
  // Each member ends in ", ", so the text can go on with the repeated keys after the loop. Only k3
  // and k30 expect "last", at their first places: k3 runs through 3, "first again", "last".
  for (int k = 0; k < 40; ++k) {
    const std::string key = "\"k" + std::to_string(k) + "\": ";
    text += key + std::to_string(k) + ", ";
    expected += key + (k == 3 || k == 30 ? "\"last\"" : std::to_string(k)) + ", ";
  }
  text += R"("k3": "first again", "k30": 0, "k3": "last", "k30": "last"})";
  // Turns the separator left by the last round into the closing brace.
  expected.replace(expected.size() - 2, 2, "}");
  EXPECT_EQ(writeProtocol(parseJson(text)), expected);
}

TEST(ParseJson, EscapesAndSurrogates) {
  Json v = parseJson(R"(["\u00e9\n\"\\\/", "\ud83d\ude00", "\ud800x"])");
  EXPECT_EQ(v[0].get<std::string>(), "\xC3\xA9\n\"\\/");
  // The surrogate pair d83d de00 joins into the one character U+1F600, four bytes in UTF-8.
  EXPECT_EQ(v[1].get<std::string>(), "\xF0\x9F\x98\x80");
  // A lone surrogate has no UTF-8 form; it is replaced by U+FFFD (EF BF BD) and the x after it is
  // kept.
  EXPECT_EQ(v[2].get<std::string>(), "\xEF\xBF\xBDx");
}

TEST(ParseJson, FaultsNameWhatAndWhere) {
  // Positions count characters, not bytes: in the row with C3 A9 the stray x is byte 5 but char 4.
  // An unterminated string is reported at its opening quote, and in 01 the 0 is already a whole
  // value, which makes the 1 extra data.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Expecting value: line 1 column 1 (char 0)"},
      {"x", "Expecting value: line 1 column 1 (char 0)"},
      {"{\"a\" 1}", "Expecting ':' delimiter: line 1 column 6 (char 5)"},
      {"[1 2]", "Expecting ',' delimiter: line 1 column 4 (char 3)"},
      {"{1: 2}", "Expecting property name enclosed in double quotes: line 1 column 2 (char 1)"},
      {"[1]x", "Extra data: line 1 column 4 (char 3)"},
      {"\"\xC3\xA9\" x", "Extra data: line 1 column 5 (char 4)"},
      {"\"abc", "Unterminated string starting at: line 1 column 1 (char 0)"},
      {"[\n\n  tru]", "Expecting value: line 3 column 3 (char 5)"},
      {"\xEF\xBB\xBF{}", "Expecting value: line 1 column 1 (char 0)"},
      {"\"a\tb\"", "Invalid control character at: line 1 column 3 (char 2)"},
      {"\"\xFF\"", "Invalid UTF-8 byte: line 1 column 2 (char 1)"},
      {"-", "Expecting value: line 1 column 1 (char 0)"},
      {"01", "Extra data: line 1 column 2 (char 1)"},
  };
  for (const auto& c : cases) {
    try {
      parseJson(c.text);
      // Without this, a text that parses without a fault would pass unnoticed.
      ADD_FAILURE() << "no fault for " << c.text;
    } catch (const JsonParseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(ParseJson, DeepNestingIsAFaultNotACrash) {
  // 100000 levels are far beyond kMaxJsonDepth (1000), while the 500 below stay within it.
  std::string deep(100000, '[');
  EXPECT_THROW(parseJson(deep), JsonParseError);
  std::string ok = std::string(500, '[') + std::string(500, ']');
  EXPECT_NO_THROW(parseJson(ok));
}

TEST(WriteProtocol, SeparatorsUtf8AndWords) {
  Json v =
      parseJson(R"({"a": [1, 2.0, "é\u0001"], "b": {"c": true, "d": null}, "n": NaN, "i": Infinity, "m": -Infinity})");
  // Only the control character is escaped; the é stays as its two bytes, and 2.0 keeps its
  // fraction digit so that it reads back as a real.
  EXPECT_EQ(writeProtocol(v),
            "{\"a\": [1, 2.0, \"\xC3\xA9\\u0001\"], \"b\": {\"c\": true, \"d\": null}, \"n\": NaN, \"i\": Infinity, "
            "\"m\": -Infinity}");
  EXPECT_EQ(writeProtocol(Json::object()), "{}");
  EXPECT_EQ(writeProtocol(Json::array()), "[]");
}

TEST(WriteIndented, TwoBlanksPerLevelAndOneFinalLineBreak) {
  // The text python3's json.dumps(v, indent=2, ensure_ascii=False) gives, plus the line break.
  Json v = parseJson(R"({"z": [1, 2.0, 1e-05, "Müller\t\"x\""], "e": {}, "l": [],
                         "n": {"a": null, "b": [{"c": true}]}, "big": 1e16, "neg": -0.0})");
  EXPECT_EQ(writeIndented(v),
            "{\n  \"z\": [\n    1,\n    2.0,\n    1e-05,\n    \"M\xC3\xBCller\\t\\\"x\\\"\"\n  ],\n"
            "  \"e\": {},\n  \"l\": [],\n  \"n\": {\n    \"a\": null,\n    \"b\": [\n      {\n"
            "        \"c\": true\n      }\n    ]\n  },\n  \"big\": 1e+16,\n  \"neg\": -0.0\n}\n");
  EXPECT_EQ(writeIndented(Json::array()), "[]\n");
  EXPECT_EQ(writeIndented(Json("a")), "\"a\"\n");
  // The document holds no NaN, which would make even equal texts compare unequal as values. The
  // sign of -0.0 is checked only by the text above, because -0.0 == 0.0.
  EXPECT_EQ(parseJson(writeIndented(v)), v);
}

TEST(WriteCanonical, CompactAsciiAndSorted) {
  Json v = parseJson(R"({"b": 1, "a": ["é", "😀"], "C": 0.5})");
  // Keys sort by character code, so "C" (0x43) comes before "a" (0x61). Sorting touches members
  // only; list items keep their order.
  EXPECT_EQ(writeCanonical(v, true), R"({"C":0.5,"a":["\u00e9","\ud83d\ude00"],"b":1})");
  EXPECT_EQ(writeCanonical(v, false), R"({"b":1,"a":["\u00e9","\ud83d\ude00"],"C":0.5})");
}

TEST(TextOf, PrintedFormsInsideMessages) {
  // A text inside a list gets single quotes, but double quotes when it contains an apostrophe, as
  // in "it's".
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {"true", "True"},
      {"false", "False"},
      {"null", "None"},
      {"2.0", "2.0"},
      {"\"a\"", "a"},
      {"[1, \"a\"]", "[1, 'a']"},
      {"{\"k\": [null]}", "{'k': [None]}"},
      {"[\"it's\"]", "[\"it's\"]"},
      {"7", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(parseJson(c.json)), c.text) << c.json;
}

TEST(MemberOrNull, NullForAnAbsentMemberAndForAnythingButAnObject) {
  const Json object = parseJson(R"({"a": 1, "n": null})");
  EXPECT_EQ(memberOrNull(object, "a"), 1);
  // A member stored as null and an absent one give the same result, so a caller cannot tell them
  // apart this way.
  EXPECT_TRUE(memberOrNull(object, "n").is_null());
  EXPECT_TRUE(memberOrNull(object, "b").is_null());
  // The parsed temporary lives until the end of the full expression, so the returned reference is
  // still valid when is_null reads it.
  for (const char* text : {"[1, 2]", "\"a\"", "3", "null"})
    EXPECT_TRUE(memberOrNull(parseJson(text), "a").is_null()) << text;
}

TEST(KeysOf, TheMembersInTheirOrderAndNoneOfAnythingElse) {
  // The nested key b is not listed: only the top level counts.
  EXPECT_EQ(keysOf(parseJson(R"({"z": 1, "a": {"b": 2}, "m": null})")), (std::vector<std::string>{"z", "a", "m"}));
  for (const char* text : {"{}", "[\"a\"]", "\"a\"", "null"}) EXPECT_TRUE(keysOf(parseJson(text)).empty()) << text;
}

TEST(Json, RoundTripOfRandomishDocuments) {
  // The integers sit at the edges: 12345678901234567890 fits only uint64, and -9223372036854775808
  // is the smallest int64.
  const char* docs[] = {
      R"({"x": [1.25, -7, {"y": "z"}], "e": [], "o": {}})",
      R"([0.1, 1e-07, 12345678901234567890, -9223372036854775808])",
  };
  for (const char* d : docs) {
    Json v = parseJson(d);
    EXPECT_EQ(parseJson(writeProtocol(v)), v);
    EXPECT_EQ(parseJson(writeCanonical(v, false)), v);
  }
}

TEST(WriteProtocolPieces, ThePiecesJoinToTheProtocolText) {
  const char* docs[] = {
      R"({"jsonrpc": "2.0", "id": 1, "result": {"message": "m", "distances": [[0.0, 1.5], [1.5, 0.0]]}})",
      R"([[], {}, [[[]]], "text with \"quotes\" and é", NaN, -Infinity, 1e+16, -0.0, 12345678901234567890])",
      R"("a bare text")",
      "[]",
      "17",
  };
  for (const char* d : docs) {
    const Json value = parseJson(d);
    // Size 1 forces a cut after nearly every item, while the default of 1 MiB holds each of these
    // documents in one piece.
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{5}, std::size_t{64}, kProtocolPieceSize}) {
      // The call consumes its argument, so it gets a copy and value stays whole for the comparison
      // below.
      Json taken = value;
      const std::vector<std::string> pieces = writeProtocolPieces(std::move(taken), pieceSize);
      std::string joined;
      // The slack of 64 bytes must exceed the longest single item in docs; a document with a
      // longer text could break the bound.
      for (const std::string& piece : pieces) {
        joined += piece;
        // A piece ends once it reaches the size, after the item that took it there.
        EXPECT_LT(piece.size(), pieceSize + 64) << d;
      }
      // Texts are compared, not parsed values, because one document contains NaN.
      EXPECT_EQ(joined, writeProtocol(value)) << d << " in pieces of " << pieceSize;
      EXPECT_FALSE(pieces.empty());
    }
  }
  // A value without a JSON form is refused as by writeProtocol.
  EXPECT_THROW(writeProtocolPieces(Json::array({1, Json::binary({1, 2})})), std::invalid_argument);
}

}  // namespace
}  // namespace base
