/*
 * Checks the cache text of raw matrices in both directions: cacheText against the shared JSON
 * writer and number formatter, fromCacheText against the written values and the general JSON
 * reader. Records are built with sample, written, and read back with the shape the caller asks
 * for, since the text holds no row or column counts. Small tables are read in order on the calling
 * thread and the large record on several threads. Random values come from fixed seeds, so a
 * failure can be repeated.
 */
#include "carvantaCore/geo/rawMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace carvantaCore {
namespace {

// Moves the tables, row-major, into fresh shared data. Their sizes are not checked: d and t must
// each hold rows * cols values, because cacheText indexes them by that shape.
RawMatrices sample(std::vector<double> d, std::vector<double> t, std::size_t rows, std::size_t cols) {
  auto data = std::make_shared<MatrixData>();
  data->rows = rows;
  data->cols = cols;
  data->distances = std::move(d);
  data->durations = std::move(t);
  RawMatrices raw;
  raw.data = data;
  raw.source = "osm";
  raw.status = "unexact";
  raw.fillFactors = {{"detourFactor", 1.3}, {"timeFactor", 1.0}, {"nrOfFilledValues", 2}};
  raw.osmDate = "2024-05-01T00:00:00Z";
  return raw;
}

TEST(CacheText, IsTheCanonicalTextOfTheRecordWithoutItsSource) {
  // The values reach different branches of the number writer: 1234.5 is written plainly, 13 gets
  // ".0" added, and 1e-5 and 1e16 lie just outside the exponents -4 to 15 that are written without
  // an "e".
  RawMatrices raw = sample({0, 1234.5, 1e-5, -0.0}, {0, 88.25, 1e16, 13}, 2, 2);
  std::string text = cacheText(raw);
  base::Json record = {{"distances", {{0.0, 1234.5}, {1e-5, -0.0}}},
                       {"durations", {{0.0, 88.25}, {1e16, 13.0}}},
                       {"status", "unexact"},
                       {"fillFactors", raw.fillFactors},
                       {"osmDate", raw.osmDate}};
  EXPECT_EQ(text, base::writeCanonical(record, false));
  // Spells the text out, so that a change common to both writers would still show: the exponent
  // has two digits and zero keeps its sign.
  EXPECT_EQ(text.substr(0, 48), "{\"distances\":[[0.0,1234.5],[1e-05,-0.0]],\"durati");
}

TEST(CacheText, WritesEveryNumberAsTheSharedRealFormatter) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-12, 20);
  std::vector<double> values;
  for (int i = 0; i < 2000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
  // Pairs on both sides of the limits for plain notation: 0.0001 is plain and 0.00001 is not,
  // 9999999999999998.0 (exponent 15) is plain and 1e16 is not. The largest and smallest doubles
  // need exponents of three digits.
  values.insert(values.end(), {1.0, 100.0, 0.0001, 0.00001, 9999999999999998.0, 1e16, 123456789012345680.0,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()});
  RawMatrices raw = sample(values, values, 1, values.size());
  base::Json back = base::parseJson(cacheText(raw));
  std::string expected = "[";
  for (std::size_t i = 0; i < values.size(); ++i) expected += (i ? "," : "") + base::formatReal(values[i]);
  expected += "]";
  EXPECT_EQ(base::writeCanonical(back["distances"][0], false), expected);
  // Exact equality, not a tolerance: the written digits must identify the very same double.
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(back["durations"][0][i].get<double>(), values[i]);
}

TEST(FromCacheText, ReadsBackWhatWasWritten) {
  // Rows and columns differ in number, so a mix-up of the two could not pass unnoticed.
  RawMatrices raw = sample({0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11.5}, 2, 3);
  RawMatrices back = fromCacheText(cacheText(raw), 2, 3);
  EXPECT_EQ(back.data->distances, raw.data->distances);
  EXPECT_EQ(back.data->durations, raw.data->durations);
  // The text does not store the source "osm"; the reader sets its own.
  EXPECT_EQ(back.source, "cache");
  EXPECT_EQ(back.status, "unexact");
  EXPECT_EQ(back.fillFactors, raw.fillFactors);
  EXPECT_EQ(back.osmDate, raw.osmDate);
}

// The short decimals of the web services are read by a quicker road than the
// other forms: every written value must still come back to the bit, the sign of
// zero included.
TEST(FromCacheText, ReadsEveryValueBackToTheBit) {
  std::mt19937_64 rng(11);
  // Divided by 100 these give up to 1e9 with two decimals, at most 12 digits, so they take the
  // short road of readNumber (15 digits or fewer, no exponent).
  std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-12, 20);
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i) values.push_back(static_cast<double>(cents(rng)) / 100);
  for (int i = 0; i < 3000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
  // Both sides of the 15-digit limit: 0.1 is read as 1 / 10, while 999999999999999.9 has 16 digits
  // and is left to std::from_chars.
  values.insert(values.end(),
                {0.0, -0.0, 0.1, 0.3, 1e-5, 999999999999999.9, 9007199254740993.0, 0.30000000000000004,
                 123456789.12345679, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()});
  const RawMatrices back = fromCacheText(cacheText(sample(values, values, 1, values.size())), 1, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(back.data->distances[i], values[i]) << base::formatReal(values[i]);
    // Needed beside the equality above, because -0.0 == 0.0 holds.
    ASSERT_EQ(std::signbit(back.data->distances[i]), std::signbit(values[i])) << base::formatReal(values[i]);
  }
}

TEST(FromCacheText, ReadsAnyLayoutOfTheSameRecord) {
  // Blanks, another member order, escapes and further members: the same record.
  const std::string text =
      "{ \"status\" : \"ex\\u0061ct\", \"extra\": {\"a\": [1, {\"b\": \"}\"}]},\n"
      "  \"durations\": [ [0, 1.5e+02], [2, 0] ], \"osmDate\": null,"
      " \"distances\": [[0, -0.0], [1E3, 12]], \"fillFactors\": {\"nrOfFilledValues\": 0} }";
  // The blank between the two opening brackets of "durations" makes FastRecordReader give up, so
  // this text is read by base::parseJson, which also resolves the escape in the status.
  RawMatrices raw = fromCacheText(text, 2, 2);
  EXPECT_EQ(raw.data->distances, (std::vector<double>{0, -0.0, 1000, 12}));
  EXPECT_EQ(raw.data->durations, (std::vector<double>{0, 150, 2, 0}));
  EXPECT_EQ(raw.status, "exact");
  EXPECT_EQ(raw.fillFactors, base::parseJson("{\"nrOfFilledValues\": 0}"));
  EXPECT_TRUE(raw.osmDate.is_null());
}

TEST(FromCacheText, RefusesRecordsThatDoNotFitTheRequest) {
  const std::string good = cacheText(sample({0, 1, 2, 3}, {0, 1, 2, 3}, 2, 2));
  EXPECT_NO_THROW(fromCacheText(good, 2, 2));
  // The shape comes from the caller: the same sound text is refused when a row has two entries
  // instead of three, or when there are two rows instead of one.
  EXPECT_THROW(fromCacheText(good, 2, 3), std::runtime_error);
  EXPECT_THROW(fromCacheText(good, 1, 2), std::runtime_error);
  // Any exception counts, since a text that is no JSON fails in the parser and not in the shape
  // checks. The record with osmDate 5 has fitting tables and a status; only the type of its date
  // makes rawOfMembers refuse it.
  for (const char* text :
       {"[]", "{\"distances\":[[0]],\"durations\":[[0]]}",
        "{\"distances\":[[0,null],[0,0]],\"durations\":[[0,0],[0,0]],"
        "\"status\":\"exact\"}",
        "{\"distances\":[[0,1],[0,0]],\"durations\":[[0,0],[0,NaN]],\"status\":\"exact\"}",
        "{\"distances\":[[0,1],[0,0]],\"durations\":[[0,0],[0,0]],\"status\":\"exact\",\"osmDate\":5}", "{not json"})
    EXPECT_ANY_THROW(fromCacheText(text, 2, 2)) << text;
}

// A record large enough that its tables are read in runs of rows on threads: any
// text gives what the general JSON reader gives, or is refused as by it.
TEST(FromCacheText, ReadsALargeRecordAsTheGeneralReaderDoes) {
  // 400 * 300 = 120000 entries exceed kThreadedTableSize (100000), so each table gets its own
  // thread and is split into four runs of 100 rows. With a smaller shape the cases below would no
  // longer reach that code.
  const std::size_t rows = 400, cols = 300;
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<long> cm(0, 90000000);
  std::vector<double> d(rows * cols), t(rows * cols);
  for (std::size_t i = 0; i < d.size(); ++i) {
    d[i] = static_cast<double>(cm(rng)) / 100;
    t[i] = static_cast<double>(cm(rng)) / 1000;
  }
  const std::string good = cacheText(sample(d, t, rows, cols));
  // Where row r of the first table starts (after its '[').
  auto rowStart = [&](std::size_t r) {
    // pos stands on the '[' of a row; each step finds the next "],[" and moves 2 characters on, to
    // the '[' of the following row.
    std::size_t pos = good.find("[[") + 1;
    for (std::size_t i = 0; i < r; ++i) pos = good.find("],[", pos) + 2;
    return pos + 1;
  };
  auto edited = [&](std::size_t at, std::size_t erase, const std::string& insert) {
    return std::string(good).replace(at, erase, insert);
  };
  // Row 310 lies in the last run (rows 300 to 399) and row 0 in the first. boundary is the comma
  // between rows 99 and 100, where the second run is cut off.
  const std::size_t late = rowStart(310), first = rowStart(0), boundary = rowStart(100) - 2;
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  // The two blanks are valid JSON that the fast reader declines, so they test the fall back to the
  // general reader. The last case drops the outer ']' of the first table, so the first "]]" found
  // after its start is the end of the second table.
  const Case cases[] = {
      {"as written", good, true},
      {"a blank in a late row", edited(late, 0, " "), true},
      {"a blank between two rows", edited(boundary + 1, 0, " "), true},
      {"a late row one short", edited(late, good.find(',', late) + 1 - late, ""), false},
      {"a first row one long", edited(first, 0, "1.5,"), false},
      {"rows without a comma", edited(boundary, 2, "]["), false},
      {"a row inside a row", edited(late, 0, "[1],"), false},
      {"the first table cut short", edited(good.find("]],") + 1, 1, ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.readable) {
      EXPECT_ANY_THROW(fromCacheText(c.text, rows, cols));
      continue;
    }
    const base::Json value = base::parseJson(c.text);
    const auto expected = matrixDataOf(value["distances"], value["durations"], rows, cols);
    const RawMatrices raw = fromCacheText(c.text, rows, cols);
    EXPECT_EQ(raw.data->distances, expected->distances);
    EXPECT_EQ(raw.data->durations, expected->durations);
    // Compared with the source values too, so that an error common to both readers would show.
    EXPECT_EQ(raw.data->distances, d);
    EXPECT_EQ(raw.status, "unexact");
  }
}

TEST(MatrixDataOf, TakesTheClientsTablesAndRefusesGaps) {
  base::Json d = base::parseJson("[[0, 12.5], [13, 0]]"), t = base::parseJson("[[0, 1], [2, 0]]");
  auto data = matrixDataOf(d, t, 2, 2);
  EXPECT_EQ(data->distances, (std::vector<double>{0, 12.5, 13, 0}));
  EXPECT_EQ(data->durations, (std::vector<double>{0, 1, 2, 0}));
  // A null entry is refused, not read as zero.
  EXPECT_THROW(matrixDataOf(base::parseJson("[[0, null], [13, 0]]"), t, 2, 2), std::runtime_error);
  // The distances fit here, so the refusal comes from the durations, which have one row instead of
  // two.
  EXPECT_THROW(matrixDataOf(d, base::parseJson("[[0, 1]]"), 2, 2), std::runtime_error);
}

}  // namespace
}  // namespace carvantaCore
