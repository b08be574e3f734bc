// YAML documents read as plain data.
#include "osm_data/yamlJson.h"

#include <gtest/gtest.h>

#include <cmath>

namespace osm_data {
namespace {

using base::Json;

TEST(YamlToJson, ResolvesPlainScalarsAsASafeLoaderDoes) {
  const Json doc = yamlToJson(R"(
int: 42
negative: -7
octal: 017
hex: 0x1F
binary: 0b101
grouped: 1_000
real: 2.5
whole: 3.
exponent: 1.0e+3
noDot: 1e3
infinity: -.inf
notANumber: .nan
yes: yes
off: Off
truth: True
nothing: ~
empty:
nullWord: null
text: hello world
quoted: "42"
single: 'true'
date: 2024-01-31
tagged: !!str 12
taggedFloat: !!float 3
)");
  EXPECT_EQ(doc["int"], 42);
  EXPECT_TRUE(doc["int"].is_number_integer());
  EXPECT_EQ(doc["negative"], -7);
  EXPECT_EQ(doc["octal"], 15);
  EXPECT_EQ(doc["hex"], 31);
  EXPECT_EQ(doc["binary"], 5);
  EXPECT_EQ(doc["grouped"], 1000);
  EXPECT_TRUE(doc["real"].is_number_float());
  EXPECT_EQ(doc["real"], 2.5);
  EXPECT_EQ(doc["whole"], 3.0);
  EXPECT_TRUE(doc["whole"].is_number_float());
  EXPECT_EQ(doc["exponent"], 1000.0);
  EXPECT_EQ(doc["noDot"], "1e3");  // YAML 1.1 reals need a dot
  EXPECT_EQ(doc["infinity"].get<double>(), -INFINITY);
  EXPECT_TRUE(std::isnan(doc["notANumber"].get<double>()));
  EXPECT_EQ(doc["True"], true);  // the key yes is a truth value too
  EXPECT_EQ(doc["False"], false);
  EXPECT_EQ(doc["truth"], true);
  EXPECT_TRUE(doc["nothing"].is_null());
  EXPECT_TRUE(doc["empty"].is_null());
  EXPECT_TRUE(doc["nullWord"].is_null());
  EXPECT_EQ(doc["text"], "hello world");
  EXPECT_EQ(doc["quoted"], "42");
  EXPECT_EQ(doc["single"], "true");
  EXPECT_EQ(doc["date"], "2024-01-31");
  EXPECT_EQ(doc["tagged"], "12");
  EXPECT_EQ(doc["taggedFloat"], 3.0);
}

TEST(YamlToJson, KeepsStructureAndOrder) {
  const Json doc = yamlToJson(R"(
servers:
  matrix:
    - type: ors
      url: https://example.org/v2/matrix
      api_key: "0123"
    - {type: osrm, url: "http://127.0.0.1:5000/table/v1"}
  maxTableSize: 2500
zeta: 1
alpha: 2
)");
  EXPECT_EQ(doc["servers"]["matrix"][0]["api_key"], "0123");
  EXPECT_EQ(doc["servers"]["matrix"][1]["type"], "osrm");
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"servers", "zeta", "alpha"}));
  EXPECT_EQ(yamlToJson("{\"a\": [1, 2.5, null, true]}"), (Json{{"a", Json::array({1, 2.5, nullptr, true})}}));
}

TEST(YamlToJson, EmptyTextIsNullAndFaultsAreYamlErrors) {
  EXPECT_TRUE(yamlToJson("").is_null());
  EXPECT_TRUE(yamlToJson("# only a comment\n").is_null());
  EXPECT_THROW(yamlToJson("a: [1, 2"), YamlError);
  EXPECT_THROW(yamlToJson("a: 1\n---\nb: 2\n"), YamlError);
  EXPECT_THROW(yamlToJson("a: !!int seven"), YamlError);
  EXPECT_THROW(yamlToJson("a: !custom 1"), YamlError);
  EXPECT_THROW(yamlToJson("? [1, 2]\n: x\n"), YamlError);
  EXPECT_THROW(yamlToJson(","), YamlError);  // no end of empty documents for yaml-cpp
}

}  // namespace
}  // namespace osm_data
