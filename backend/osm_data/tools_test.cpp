// The argument checks, the pair swap, the text forms of messages and the dump file.
#include "osm_data/tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/paths.h"
#include "osm_data/logging.h"

namespace osm_data {
namespace {

using base::Json;

constexpr const char* kPairList = "OsmTools error: Wrong coordinates list. Contains more than just 2-tuples.";

// Runs f and returns the OsmException it throws (fails the test when there is none).
template <typename F>
OsmException failure(F&& f) {
  try {
    f();
  } catch (const OsmException& e) {
    return e;
  }
  ADD_FAILURE() << "no OsmException";
  return OsmException("none", 0);
}

TEST(OsmException, CarriesItsMessageAndA500Unless) {
  const OsmException plain("lost");
  EXPECT_STREQ(plain.what(), "lost");
  EXPECT_EQ(plain.statusCode(), 500);
  EXPECT_EQ(OsmException("x", 404).statusCode(), 404);
}

TEST(Checks, RefuseWhatIsNotTheirKindWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void()> check;
    std::string message;
    int status;
  };
  const Json none;
  const std::vector<Case> cases = {
      {"config none", [&] { checkConfig(none); }, "OsmTools error: Wrong configuration object", 500},
      {"config list", [] { checkConfig(Json::array()); }, "OsmTools error: Wrong configuration object", 500},
      {"config null pointer", [] { checkConfig(static_cast<const Json*>(nullptr)); },
       "OsmTools error: Wrong configuration object", 500},
      {"log missing", [] { checkLog(nullptr); }, "OsmTools error: Wrong logging object", 500},
      {"str none", [&] { checkStrList(none); }, "OsmTools error: Wrong vector. It is not an array.", 500},
      {"str mixed",
       [] {
         checkStrList(Json::array({"a", 1}));
       },
       "OsmTools error: Wrong vector. Contains more than just strings.", 500},
      {"int text", [] { checkIntVector(Json("1,2")); }, "OsmTools error: Wrong vector. It is not an array.", 500},
      {"int whole real",
       [] {
         checkIntVector(Json::array({0, 1.0}));
       },
       "OsmTools error: Wrong vector. Contains more than just integers.", 500},
      {"matrix none", [&] { checkIntMatrix(none); }, "OsmTools error: Wrong matrix. It is not an array.", 500},
      {"matrix flat",
       [] {
         checkIntMatrix(Json::array({1, 2}));
       },
       "OsmTools error: Wrong matrix. It is not an array.", 500},
      {"matrix real",
       [] {
         checkIntMatrix(Json::array({Json::array({1}), Json::array({2.5})}));
       },
       "OsmTools error: Wrong matrix. Contains more than just integers.", 500},
      {"point none", [&] { checkSingleCoordinates(none); }, kPairList, 400},
      {"point of three",
       [] {
         checkSingleCoordinates(Json::array({1, 2, 3}));
       },
       kPairList, 400},
      {"point as text", [] { checkSingleCoordinates(Json("52.5,13.4")); }, kPairList, 400},
      {"point beyond the pole",
       [] {
         checkSingleCoordinates(Json::array({90.000001, 0}));
       },
       "Wrong coordinate: (90.000001;0)", 400},
      {"point nan",
       [] {
         checkSingleCoordinates(Json::array({std::nan(""), 1}));
       },
       "Wrong coordinate: (nan;1)", 400},
      {"point infinite",
       [] {
         checkSingleCoordinates(Json::array({0, INFINITY}));
       },
       "Wrong coordinate: (0;inf)", 400},
      {"point with a text",
       [] {
         checkSingleCoordinates(Json::array({"52.5", 13.4}));
       },
       "Wrong coordinate: (52.5;13.4)", 400},
      {"points none", [&] { checkCoordinates(none); }, "OsmTools error: Wrong coordinates list. It is not an array.",
       400},
      {"points with a number",
       [] {
         checkCoordinates(Json::array({Json::array({52.5, 13.4}), 7}));
       },
       kPairList, 400},
      // The passes run one after the other: the triple is found before the range fault.
      {"points range then triple",
       [] {
         checkCoordinates(Json::array({Json::array({100, 0}), Json::array({1, 2, 3})}));
       },
       kPairList, 400},
      {"points first bad pair",
       [] {
         checkCoordinates(Json::array({Json::array({1, 2}), Json::array({95, 0}), Json::array({96, 0})}));
       },
       "Wrong coordinate: (95;0)", 400},
  };
  for (const Case& c : cases) {
    const OsmException e = failure(c.check);
    EXPECT_EQ(e.what(), c.message) << c.what;
    EXPECT_EQ(e.statusCode(), c.status) << c.what;
  }
}

TEST(Checks, AcceptTheirKindAndHandBackTheSameValue) {
  const Json empty = Json::array();
  EXPECT_EQ(&checkStrList(empty), &empty);
  EXPECT_EQ(&checkIntVector(empty), &empty);
  const Json ints = Json::array({0, true, 3});
  EXPECT_EQ(&checkIntVector(ints), &ints);
  const Json ragged = Json::array({Json::array({1}), Json::array(), Json::array({1, 2, false})});
  EXPECT_EQ(&checkIntMatrix(ragged), &ragged);
  EXPECT_NO_THROW(checkConfig(Json::object()));
  Logging log;
  EXPECT_NO_THROW(checkLog(&log));
  for (const Json& point : {Json::array({90, -180}), Json::array({-90, 180}), Json::array({true, 0})})
    EXPECT_NO_THROW(checkSingleCoordinates(point)) << point;
  EXPECT_NO_THROW(checkCoordinates(Json::array()));
}

TEST(TransformCoords, SwapsEveryPairAndLeavesTheInput) {
  const Json input = Json::array({Json::array({52.5, 13.4}), Json::array({48.1, 11})});
  const Json copy = input;
  const Json swapped = transformCoords(input);
  EXPECT_EQ(swapped, (Json::array({Json::array({13.4, 52.5}), Json::array({11, 48.1})})));
  EXPECT_TRUE(swapped[1][0].is_number_integer());  // values keep their kind
  EXPECT_EQ(input, copy);
  EXPECT_EQ(transformCoords(swapped), input);
  EXPECT_EQ(transformCoords(Json::array()), Json::array());
  EXPECT_THROW(transformCoords(Json::array({Json::array({1, 2, 3})})), std::invalid_argument);
}

TEST(TextForms, FollowTheMessageConventions) {
  EXPECT_EQ(textForm(Json(200.0)), "200.0");
  EXPECT_EQ(textForm(Json(0.00001)), "1e-05");
  EXPECT_EQ(textForm(Json(1e16)), "1e+16");
  EXPECT_EQ(textForm(Json(true)), "True");
  EXPECT_EQ(textForm(Json()), "None");
  EXPECT_EQ(textForm(Json("a,b")), "a,b");
  EXPECT_EQ(tupleText(Json::array({400, "InvalidValue", "bad value"})), "(400, 'InvalidValue', 'bad value')");
  EXPECT_EQ(tupleText(Json::array({2009, "it's"})), "(2009, \"it's\")");
  EXPECT_EQ(tupleText(Json::array({"a\nb", nullptr})), "('a\\nb', None)");
}

TEST(ErrorKind, NamesTheClassWithoutNamespaces) {
  EXPECT_EQ(errorKind(OsmException("x")), "OsmException");
  EXPECT_EQ(errorKind(std::out_of_range("x")), "out_of_range");
  try {
    Json::object().at("missing");
  } catch (const std::exception& e) {
    EXPECT_EQ(errorKind(e), "out_of_range");
  }
}

TEST(LoggableUrl, DropsCredentialsAndQuery) {
  EXPECT_EQ(loggableUrl("https://api.example.org/v2/matrix"), "https://api.example.org/v2/matrix");
  EXPECT_EQ(loggableUrl("https://user:secret@api.example.org/v2?api_key=KEY#x"), "https://api.example.org/v2");
  EXPECT_EQ(loggableUrl("http://a@b@host:80"), "http://host:80");
  EXPECT_EQ(loggableUrl("http://host/p@th"), "http://host/p@th");
}

TEST(IsEmptyAnswer, FollowsTruthOfValues) {
  for (const Json& empty : {Json(), Json::object(), Json::array(), Json(""), Json(false), Json(0), Json(0.0)})
    EXPECT_TRUE(isEmptyAnswer(empty)) << empty;
  for (const Json& full : {Json{{"a", 1}}, Json::array({0}), Json("x"), Json(true), Json(3)})
    EXPECT_FALSE(isEmptyAnswer(full)) << full;
}

class DumpFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(dumpFile()); }
  void TearDown() override { std::filesystem::remove(dumpFile()); }
};

TEST_F(DumpFile, KeepsEveryValueOfTheConfigurationPrivately) {
  const Json conf = {{"servers", {{"matrix", Json::array({{{"type", "ors"}, {"url", "u"}, {"api_key", "k"}}})}}},
                     {"maxUrlTries", 5},
                     {"ratio", 2.0},
                     {"nan", std::numeric_limits<double>::quiet_NaN()},
                     {"empty", nullptr},
                     {"when", "2024-01-01"},
                     {"logging", false},
                     {"Zürich", "größer"}};
  dumpConf(conf);
  struct stat st {};
  ASSERT_EQ(::stat(dumpFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dumpFile().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  Json first = readConf();
  const Json second = readConf();
  EXPECT_EQ(base::writeProtocol(first), base::writeProtocol(conf));
  EXPECT_TRUE(first["ratio"].is_number_float());
  EXPECT_TRUE(first["maxUrlTries"].is_number_integer());
  first["maxUrlTries"] = 1;  // two reads are two mappings
  EXPECT_EQ(second["maxUrlTries"], 5);
  EXPECT_EQ(readConf()["maxUrlTries"], 5);
}

TEST_F(DumpFile, FailuresNameTheKindOfTheError) {
  EXPECT_EQ(std::string(failure([] { readConf(); }).what())
                .rfind("Something went wrong while reading configuration to dump file: ", 0),
            0u);
  base::writeFileAtomic(dumpFile(), "[1, 2]");  // no mapping
  EXPECT_STREQ(failure([] { readConf(); }).what(),
               "Something went wrong while reading configuration to dump file: OsmException");
  base::writeFileAtomic(dumpFile(), "{\"a\": ");
  EXPECT_STREQ(failure([] { readConf(); }).what(),
               "Something went wrong while reading configuration to dump file: JsonParseError");
  EXPECT_STREQ(failure([] { dumpConf(Json::array()); }).what(), "OsmTools error: Wrong configuration object");
  // A folder in the file's place cannot be replaced.
  std::filesystem::remove(dumpFile());
  std::filesystem::create_directory(dumpFile());
  std::filesystem::create_directory(dumpFile() / "inside");
  const OsmException e = failure([] { dumpConf(Json::object()); });
  EXPECT_STREQ(e.what(), "Something went wrong while writing configuration to dump file: runtime_error");
  EXPECT_EQ(e.statusCode(), 500);
  std::filesystem::remove_all(dumpFile());
}

TEST(ConfigurationOf, TakesAGivenMappingAndReadsTheDumpOtherwise) {
  auto given = std::make_shared<Json>(Json{{"logging", true}});
  EXPECT_EQ(configurationOf(given), given);  // shared, not copied
  EXPECT_STREQ(failure([] { configurationOf(std::make_shared<Json>(Json::array({1}))); }).what(),
               "OsmTools error: Wrong configuration object");
  dumpConf(Json{{"fromDump", 1}});
  EXPECT_EQ((*configurationOf(nullptr))["fromDump"], 1);
  EXPECT_EQ((*configurationOf(std::make_shared<Json>(Json::object())))["fromDump"], 1);
  std::filesystem::remove(dumpFile());
}

}  // namespace
}  // namespace osm_data
