/*
 * Runs the input checks over a table of JSON texts and expected messages, then tests that a check
 * leaves its input untouched and that coveringMatrix marks entries and refuses values that are no
 * numbers. Each table row is a Case, whose wrapper lambda gives the checks one common signature.
 * outcome turns the two endings of a check, a returned reference or a CarvException, into one
 * optional text that is compared with the expected one. The tests share constants only and can run
 * in any order.
 */
#include "pyCarvanta/tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

// The message a check throws, or nullopt when it passes (then it must give
// back the very object it was handed).
std::optional<std::string> outcome(const std::function<const Json&(const Json&)>& check, const Json& input) {
  try {
    const Json& out = check(input);
    // Addresses are compared, not contents, so a check that returned an equal copy would fail
    // here.
    EXPECT_EQ(&out, &input) << "a check returns its input itself";
    return std::nullopt;
  } catch (const CarvException& e) {
    // Only a CarvException becomes a text; another exception type leaves outcome and fails the
    // test.
    return std::string(e.what());
  }
}

// One table row. message holds the full expected text, or nullopt where the input must pass.
struct Case {
  const char* name;
  std::function<const Json&(const Json&)> check;
  const char* input;  // JSON text
  std::optional<std::string> message;
};

// The trailing return type matters: a lambda that deduced its result would return a Json copy, and
// the address test in outcome would not see the input.
const auto mipGap = [](const Json& v) -> const Json& { return setMipGap(v); };
const auto solvingTime = [](const Json& v) -> const Json& { return setMaxSolvingTime(v); };
const auto num = [](const Json& v) -> const Json& { return setNum(v); };
// Builds a check with the length fixed, so that the table can vary it per row. The length is
// captured by copy because the inner lambda outlives this call.
const auto numVector = [](std::int64_t length) {
  return [length](const Json& v) -> const Json& { return setNumVector(v, length); };
};
const auto intVector = [](const Json& v) -> const Json& { return setIntVector(v); };
const auto distMatrix = [](const Json& v) -> const Json& { return setDistMatrix(v); };
const auto numMatrix = [](const Json& v) -> const Json& { return setNumMatrix(v); };
const auto intMatrix = [](const Json& v) -> const Json& { return setIntMatrix(v); };
// Same scheme as numVector, with the node count bound: edges(5) allows ends 0 to 4, and edges(0)
// leaves them unranged.
const auto edges = [](std::int64_t nodes) {
  return [nodes](const Json& v) -> const Json& { return setEdges(v, nodes); };
};

const std::string kErr = "Carvanta error: ";

// Some rows break two rules at once to pin which is tested first: [1, "a"] with length 5 reports
// the length, not the text item. Others pin the kinds: true passes as an integer and as a number,
// but not as a mipGap, which must be a real.
TEST(ToolsTest, ChecksAcceptOrRefuseWithTheirMessages) {
  // Values inside messages appear in the form base::textOf gives them, so the expected texts read
  // True, None and [1, 'a'] rather than the JSON spelling of the input.
  const Case cases[] = {
      {"mipGap integer 0", mipGap, "0", kErr + "Wrong mipGap: 0"},
      {"mipGap real 0.0", mipGap, "0.0", std::nullopt},
      {"mipGap truth value", mipGap, "true", kErr + "Wrong mipGap: True"},
      {"mipGap negative", mipGap, "-0.5", std::nullopt},
      {"mipGap above one", mipGap, "2.0", std::nullopt},
      {"mipGap NaN", mipGap, "NaN", std::nullopt},
      {"mipGap text", mipGap, "\"a\"", kErr + "Wrong mipGap: a"},
      {"solving time real", solvingTime, "10.0", kErr + "Wrong maximal solving time: 10.0"},
      {"solving time truth value", solvingTime, "true", std::nullopt},
      {"solving time zero", solvingTime, "0", std::nullopt},
      {"solving time negative", solvingTime, "-5", std::nullopt},
      {"solving time small real", solvingTime, "1e-05", kErr + "Wrong maximal solving time: 1e-05"},
      {"num truth value", num, "true", std::nullopt},
      {"num text", num, "\"5\"", kErr + "Wrong number: 5"},
      {"num null", num, "null", kErr + "Wrong number: None"},
      {"num list", num, "[1, \"a\"]", kErr + "Wrong number: [1, 'a']"},
      {"num infinity", num, "Infinity", std::nullopt},
      {"vector empty, no length", numVector(0), "[]", std::nullopt},
      {"vector empty, length 3", numVector(3), "[]", kErr + "Wrong vector "},
      {"vector not an array", numVector(0), "5", kErr + "Wrong vector "},
      {"vector length before items", numVector(5), "[1, \"a\"]", kErr + "Wrong vector "},
      {"vector null item", numVector(0), "[1, null]", kErr + "Wrong vector, Contains more than just numbers."},
      {"vector negative length", numVector(-1), "[1, 2.5, true]", std::nullopt},
      {"vector exact length", numVector(2), "[1, 2.5]", std::nullopt},
      {"int vector real item", intVector, "[1, 2.0]", kErr + "Wrong vector. Contains more than just integers."},
      {"int vector truth values", intVector, "[true, false]", std::nullopt},
      {"int vector not a list", intVector, "{\"a\": 1}", kErr + "Wrong vector. It is not an array."},
      {"int vector null", intVector, "null", kErr + "Wrong vector. It is not an array."},
      {"matrix empty", distMatrix, "[]", std::nullopt},
      {"matrix ragged rows", distMatrix, "[[], [1]]", std::nullopt},
      {"matrix integer row", distMatrix, "[[1], 3]", kErr + "Wrong matrix. It is not an array."},
      {"matrix text entry", distMatrix, "[[1, \"M\"]]", kErr + "Wrong matrix. Contains more than just numbers."},
      {"matrix rows before entries", distMatrix, "[[\"M\"], 3]", kErr + "Wrong matrix. It is not an array."},
      {"matrix not an array", distMatrix, "\"M\"", kErr + "Wrong matrix. It is not an array."},
      {"num matrix real", numMatrix, "[[1.5]]", std::nullopt},
      {"num matrix null entry", numMatrix, "[[null]]", kErr + "Wrong matrix. Contains more than just integers."},
      {"int matrix real", intMatrix, "[[1.5]]", kErr + "Wrong matrix. Contains more than just integers."},
      {"int matrix truth value", intMatrix, "[[true, 0]]", std::nullopt},
      {"int matrix integer row", intMatrix, "[[1], 2]", kErr + "Wrong matrix. It is not an array."},
      {"edges null", edges(5), "null", std::nullopt},
      {"edges empty", edges(5), "[]", std::nullopt},
      {"edges in range", edges(5), "[[0, 4]]", std::nullopt},
      {"edges end out of range", edges(5), "[[0, 5]]", kErr + "Wrong edges [0, 5]"},
      {"edges negative start", edges(5), "[[-1, 2]]", kErr + "Wrong edges [-1, 2]"},
      {"edges third item unranged", edges(5), "[[0, 1, 9]]", std::nullopt},
      {"edges real item", edges(5), "[[0, 1.0]]", kErr + "Wrong edges [0, 1.0]"},
      {"edges real item, no range", edges(0), "[[0, 1.0]]", kErr + "Wrong edges [0, 1.0]"},
      {"edges no range", edges(0), "[[0, 7]]", std::nullopt},
      {"edges any length without range", edges(0), "[[], [1, 2, 3]]", std::nullopt},
      {"edges text", edges(5), "\"ab\"", kErr + "Wrong edges. It is not an list or tuple."},
      {"edges first faulty named", edges(5), "[[0, 9], [1, 2]]", kErr + "Wrong edges [0, 9]"},
      {"edges loops and repeats", edges(3), "[[1, 1], [1, 1], [true, 2]]", std::nullopt},
      {"edges edge not an array", edges(3), "[[0, 1], 2]", kErr + "Wrong edges 2"},
      {"edges too short for a range", edges(3), "[[1]]", kErr + "Wrong edges [1]"},
      {"edges huge node", edges(3), "[[0, 18446744073709551615]]", kErr + "Wrong edges [0, 18446744073709551615]"},
  };
  for (const auto& c : cases) {
    // A named object, since outcome compares its address with that of the returned reference.
    Json input = parseJson(c.input);
    // Comparing optionals catches both directions: a refusal where nullopt is expected and a pass
    // where a text is expected. The name tells which row failed.
    EXPECT_EQ(outcome(c.check, input), c.message) << c.name;
  }
}

// Mixes integers, a real and a truth value in one matrix that setNumMatrix accepts.
TEST(ToolsTest, ChecksChangeNothing) {
  Json input = parseJson("[[1, 2.5], [true, 3]]");
  Json copy = input;
  setNumMatrix(input);
  EXPECT_EQ(input, copy);
  // The kinds are tested beside equality: true must not turn into 1, and 2.5 must stay a real.
  EXPECT_TRUE(input[1][0].is_boolean());
  EXPECT_TRUE(input[0][1].is_number_float());
}

// The rows cover the boundary, where an entry equal to the radius counts as 1, empty and uneven
// rows, and reals against an integer radius. In the large-integer row the entry is one above the
// radius; as doubles both would be 9007199254740992 and give 1.
TEST(ToolsTest, CoveringMatrixMarksEntriesWithinTheRadius) {
  struct {
    const char* matrix;
    const char* radius;
    const char* expected;
  } cases[] = {
      {"[[0, 5, 10]]", "5", "[[1, 1, 0]]"},
      {"[]", "5", "[]"},
      {"[[], [7]]", "7", "[[], [1]]"},
      {"[[4.5, 5.0, 5.5]]", "5", "[[1, 1, 0]]"},
      {"[[9007199254740993]]", "9007199254740992", "[[0]]"},  // exact for large integers
      {"[[-1, 2]]", "1.5", "[[1, 0]]"},
  };
  for (const auto& c : cases) {
    Json matrix = parseJson(c.matrix);
    Json copy = matrix;
    EXPECT_EQ(coveringMatrix(matrix, parseJson(c.radius)), parseJson(c.expected)) << c.matrix;
    EXPECT_EQ(matrix, copy);
  }
}

// A bad radius with a good matrix, then a bad entry with a good radius, so each of the two tests
// in coveringMatrix is reached by itself.
TEST(ToolsTest, CoveringMatrixRefusesValuesThatAreNoNumbers) {
  EXPECT_THROW(coveringMatrix(parseJson("[[1]]"), parseJson("null")), CarvException);
  EXPECT_THROW(coveringMatrix(parseJson("[[\"M\"]]"), parseJson("1")), CarvException);
}

}  // namespace
}  // namespace pyCarvanta
