/*
 * Pins down what the JSON reader accepts and how the two writers lay the values out again. Several
 * tests read a text, write the value and compare the whole output, so reader and writer are
 * checked together. The refusals expect JsonFormatError, and one of them also checks the reported
 * place and status.
 */
#include "app/base/json_text.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(JsonText, NumbersAreIntegersOrRealsByTheirWrittenForm) {
  JsonArray a = readJson("[13, 13.0, -7, 1e2, 1e-7, 1e+21, 99999999999999999999]").asArray();
  EXPECT_TRUE(a[0].isInt());
  EXPECT_TRUE(a[1].isReal());
  EXPECT_TRUE(a[2].isInt());
  EXPECT_TRUE(a[3].isReal());
  EXPECT_TRUE(a[6].isReal());  // beyond 64 bits
  // The integer beyond 64 bits rounds to the double 1e20, which is still written out in full,
  // while 1e+21 is already large enough for the exponent form.
  EXPECT_EQ(writeJson(a), "[\n  13,\n  13.0,\n  -7,\n  100.0,\n  1e-7,\n  1e+21,\n  100000000000000000000.0\n]");
}

TEST(JsonText, RefusesTextThatIsNoDocument) {
  std::string deep(kMaxJsonNesting + 1, '[');
  // Exactly kMaxJsonNesting levels must still pass, so the limit itself is allowed.
  std::string okDeep = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
  const char* bad[] = {
      "",
      "{",
      "[1,]",
      "{\"a\" 1}",
      "01",
      "1.",
      "-",
      "tru",
      "NaN",
      "Infinity",
      "1e999",
      "-1e400",
      "\"\\ud800\"",
      "\"\\udc00x\"",
      "\"a\nb\"",
      "\"\\x\"",
      "[1] 2",
      "\"\xC3\"",
      "\"\xED\xA0\x80\"",
      "\"\xC0\xAF\"",
  };
  for (const char* text : bad) EXPECT_THROW(readJson(text), JsonFormatError) << text;
  EXPECT_THROW(readJson(deep), JsonFormatError);
  EXPECT_NO_THROW(readJson(okDeep));
  try {
    readJson("{\n  \"a\": ?\n}");
    FAIL();
  } catch (const JsonFormatError& e) {
    EXPECT_STREQ(e.what(), "line 2, column 8: unexpected character");
    EXPECT_EQ(e.httpStatus(), 422);
  }
}

TEST(JsonText, TextsKeepRawUtf8AndOnlyTheNeededEscapes) {
  // The raw literal hands the escapes to the reader undecoded; the surrogate pair must become one
  // character.
  Json v = readJson(R"(["Köln – \u00fc \ud83d\ude00", "a\"b\\c/d\u0001\t"])");
  EXPECT_EQ(v.asArray()[0].asString(), "Köln – ü 😀");
  EXPECT_EQ(writeJson(v), "[\n  \"Köln – ü 😀\",\n  \"a\\\"b\\\\c/d\\u0001\\t\"\n]");
}

TEST(JsonText, WritesTheDocumentFormInStoredOrder) {
  const char* text =
      "{\n"
      "  \"z\": {},\n"
      "  \"a\": [],\n"
      "  \"m\": {\n"
      "    \"x\": [\n"
      "      true,\n"
      "      null,\n"
      "      {\n"
      "        \"k\": 0.5\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "}";
  EXPECT_EQ(writeJson(readJson(text)), text);
  // The second b replaces 1 with 3 but stays in front of a.
  EXPECT_EQ(writeJson(readJson(" { \"b\":1,\"a\":2,\"b\":3 } ")), "{\n  \"b\": 3,\n  \"a\": 2\n}");
}

TEST(JsonText, ProtocolLines) {
  const Json v = readJson(R"({"b": [1, 2.5, "x\"y"], "a": {}, "c": null})");
  EXPECT_EQ(writeJsonLine(v), R"({"b":[1,2.5,"x\"y"],"a":{},"c":null})");
  // The backend's words for numbers that are not finite are read as null; the
  // same words inside texts stay as they are.
  const Json line = readJsonLine(R"({"result":{"radius":NaN,"lo":-Infinity,"hi":Infinity,"t":"NaN Infinity"}})");
  const JsonObject result = line.asObject().get("result").asObject();
  EXPECT_TRUE(result.get("radius").isNull());
  EXPECT_TRUE(result.get("lo").isNull());
  EXPECT_TRUE(result.get("hi").isNull());
  EXPECT_EQ(result.get("t").asString(), "NaN Infinity");
  // A longer word that merely begins with NaN must not be taken for it.
  EXPECT_THROW(readJsonLine("{\"a\": NaNa}"), JsonFormatError);
}

}  // namespace
}  // namespace app
