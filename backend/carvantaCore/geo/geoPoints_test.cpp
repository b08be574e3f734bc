/*
 * Pins which points and indices are accepted, which are refused with 400, and the exact wording of
 * the messages. The refusals go through statusOf(), which turns an exception into a status that
 * can be compared.
 */
#include "carvantaCore/geo/geoPoints.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {
namespace {

// Gives 0 when f returns normally and leaves `message` untouched then; exceptions of other types
// pass through and fail the test.
int statusOf(const std::function<void()>& f, std::string* message = nullptr) {
  try {
    f();
  } catch (const CarvCoreException& e) {
    if (message) *message = e.what();
    return e.httpStatus();
  }
  return 0;
}

TEST(ReadPoints, AcceptsIntegersRealsAndExtraValues) {
  // The third value of the second point is ignored, and the last point lies exactly on both
  // limits.
  auto points = readPoints(base::parseJson("[[0, 0], [52.5, 13.4, \"name\"], [-90, 180]]"));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1].lat, 52.5);
  EXPECT_EQ(points[1].lon, 13.4);
  EXPECT_EQ(points[2].lon, 180);
  EXPECT_TRUE(readPoints(base::Json::array()).empty());
}

TEST(ReadPoints, RefusesEveryMalformedPointWith400) {
  // Each text breaks one rule: too few values, a wrong type, a range just or clearly exceeded, a
  // value that is not finite, or no list at all.
  for (const char* text : {"[[0]]", "[[0, \"a\"]]", "[[true, 0]]", "[5]", "[[95, 0]]", "[[0, -180.5]]", "[null]",
                           "[[0, NaN]]", "{\"a\": 1}", "null"}) {
    std::string message;
    EXPECT_EQ(statusOf([&] { readPoints(base::parseJson(text)); }, &message), 400) << text;
    EXPECT_FALSE(message.empty());
  }
  std::string message;
  // The index in the message counts from 0, so the second point is index 1.
  statusOf([] { readPoints(base::parseJson("[[0, 0], [95, 0]]")); }, &message);
  EXPECT_EQ(message, "wrong coordinate [95, 0] at index 1 - [lat, lon] in degrees expected");
}

TEST(ReadIndices, NullMeansAllPointsInOrder) {
  EXPECT_EQ(readIndices(nullptr, 3, "source"), (std::vector<std::int64_t>{0, 1, 2}));
  // Order and repeats are kept, so a point may appear twice in a matrix.
  EXPECT_EQ(readIndices(base::parseJson("[2, 0, 2]"), 3, "source"), (std::vector<std::int64_t>{2, 0, 2}));
  EXPECT_TRUE(readIndices(base::Json::array(), 3, "source").empty());
}

TEST(ReadIndices, RefusesIndicesOutsideThePointsWith400) {
  // With 3 points, 3 is the first index outside; 1.0 is refused because a real is no integer,
  // whatever its value.
  for (const char* text : {"[3]", "[-1]", "[1.0]", "[\"1\"]", "[true]", "[18446744073709551615]", "7", "{}"})
    EXPECT_EQ(statusOf([&] { readIndices(base::parseJson(text), 3, "source"); }), 400) << text;
  std::string message;
  statusOf([] { readIndices(base::parseJson("[0, 5]"), 3, "destination"); }, &message);
  EXPECT_EQ(message, "wrong destination index 5 - 0 to 2 expected");
  // No index is valid without points, not even 0.
  statusOf([] { readIndices(base::parseJson("[0]"), 0, "source"); }, &message);
  EXPECT_EQ(message, "wrong source index 0 - there are no points");
}

}  // namespace
}  // namespace carvantaCore
