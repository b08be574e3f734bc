/*
 * Pins the data text down to its blanks, from single index and value texts through whole blocks to
 * a complete example kept in a file. Sets come from makeSet, parameters are built in place, and
 * both go through modraDataText, while narrower cases call the detail functions. Refusals are
 * checked by the message that refusal hands back or, where the wording is not the point, by
 * exception type.
 */
#include "pyModra/dataText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pyModra/ModraException.h"
#include "pyModra/ModraSet.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

using base::Json;

// The number of values picks the kind of set: one array lists elements or tuples, two numbers give
// a range, and three give a range with the step in the middle.
ModraSetPtr makeSet(const std::string& name, int rank, const Json& v1, std::optional<Json> v2 = std::nullopt,
                    std::optional<Json> v3 = std::nullopt) {
  auto set = std::make_shared<ModraSet>(name, rank);
  set->setValues(v1, v2, v3);
  return set;
}

using testing::refusal;

// Combines an enumeration, a range and a tuple set with a scalar, two dense parameters and a
// sparse one. The blocks must follow the order of the vectors, so d comes after e.
TEST(DataText, TheWorkedExampleByteForByte) {
  auto I = makeSet("I", 1, Json::array({1, 2, 3}));
  auto J = makeSet("J", 1, 1, 2);
  auto A = makeSet("A", 2, Json::array({{1, "x"}, {3, "y"}}));
  auto b = std::make_shared<ModraParameter>("b");
  b->setValues(10);
  auto c = std::make_shared<ModraParameter>("c", I, J);
  c->setValues(Json::array({{1, 2.5}, {3, 4}, {5, 6}}));
  auto e = std::make_shared<ModraParameter>("e", A);
  e->setValues(Json::array({4, 5}));
  auto d = std::make_shared<ModraParameter>("d", I, J);
  d->setValues(ModraMap{{Json::array({1, 2}), 5}, {Json::array({3, 1}), 7.5}}, 0);
  EXPECT_EQ(modraDataText({I, J, A}, {b, c, e, d}), testing::readFile(testing::testdata() / "worked_example.mdat"));
}

// The table holds both sides of the switch to exponents: 0.0001 and 1000000000000000.0 are written
// out, while 0.00001 and 1e16 are not.
TEST(DataText, RealNumberTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.00001, "1e-05"},
      {1e16, "1e+16"},
      {100.0, "100.0"},
      {-0.0, "-0.0"},
      {std::nan(""), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {3.0, "3.0"},
      {0.0001, "0.0001"},
      {2.5, "2.5"},
      {1000000000000000.0, "1000000000000000.0"},
      {1.2345678901234568e+17, "1.2345678901234568e+17"},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::modraValue(c.value, "p"), c.text) << c.text;
  // An integer gets no decimal point, whereas the real 3.0 in the table keeps one.
  EXPECT_EQ(detail::modraValue(3, "p"), "3");
  EXPECT_EQ(detail::modraValue(true, "p"), "True");
  EXPECT_EQ(detail::modraValue("a b", "p"), "\"a b\"");
}

TEST(DataText, IndexTexts) {
  EXPECT_EQ(detail::modraIndex(3.0, "S"), "3");
  EXPECT_EQ(detail::modraIndex(-0.0, "S"), "0");
  // 1e20 does not fit a 64-bit integer, so a conversion through one would fail here.
  EXPECT_EQ(detail::modraIndex(1e20, "S"), "100000000000000000000");
  EXPECT_EQ(detail::modraIndex(-4, "S"), "-4");
  // The text "1" keeps its quotes and so stays distinct from the integer 1.
  EXPECT_EQ(detail::modraIndex("1", "S"), "\"1\"");
  EXPECT_EQ(detail::modraIndex(false, "S"), "\"False\"");
  EXPECT_EQ(refusal([] { detail::modraIndex(2.5, "S"); }),
            "ERROR: set or parameter <S>: 2.5 is not a valid index (only integers and strings)");
  EXPECT_EQ(refusal([] { detail::modraIndex(std::nan(""), "S"); }),
            "ERROR: set or parameter <S>: nan is not a valid index (only integers and strings)");
}

TEST(DataText, TextsThatWouldBreakTheDataSyntaxAreRefused) {
  // Each text is tried as an index and as a value, because the two functions reach the check on
  // separate paths.
  for (const Json& bad : {Json("a\"b"), Json("two\nlines")}) {
    EXPECT_THROW(detail::modraIndex(bad, "S"), ModraException) << bad;
    EXPECT_THROW(detail::modraValue(bad, "p"), ModraException) << bad;
  }
  // The refusal names the set and shows the text escaped.
  auto names = makeSet("names", 1, Json::array({"ok", "x\" > \n%evil < 1 >"}));
  // Written unchanged, the second element would close its quotes, end the block and open another
  // one named evil.
  const std::string message = refusal([&] { modraDataText({names}, {}); });
  EXPECT_NE(message.find("set or parameter <names>: the text \"x\\\" > \\n%evil < 1 >\""), std::string::npos)
      << message;
  // A default text is a value like any other.
  auto I = makeSet("I", 1, Json::array({1}));
  auto p = std::make_shared<ModraParameter>("p", I);
  // The map is empty, so the default is the one text that can cause the refusal.
  p->setValues(ModraMap{}, "a\"b");
  EXPECT_THROW(modraDataText({I}, {p}), ModraException);
}

TEST(DataText, BlockShapes) {
  const auto text = [](std::vector<ModraSetPtr> sets, std::vector<ModraParameterPtr> params = {}) {
    return modraDataText(sets, params);
  };
  EXPECT_EQ(text({}), "");
  // An empty enumeration is still written as a block, so parameters can refer to it.
  EXPECT_EQ(text({makeSet("E", 1, Json::array())}), "%E set < \n>\n");
  EXPECT_EQ(text({makeSet("R", 1, -3, 5)}), "%R set < -3..5 >\n");
  EXPECT_EQ(text({makeSet("R", 1, 10, -2, 0)}), "%R set < 10(-2)0 >\n");

  auto I = makeSet("I", 1, Json::array({1, 2}));
  auto A = makeSet("A", 2, Json::array({{1, 2}, {2, 1}}));
  auto flat = std::make_shared<ModraParameter>("f", I);
  flat->setValues(Json::array({1.5, "t"}));
  auto deep = std::make_shared<ModraParameter>("g", I, A);
  // The nesting differs between the two entries, and each innermost list gets a line: "1 2 ", then
  // "3 " and "4 ".
  deep->setValues(Json::array({{{1, 2}}, {{3}, {4}}}));
  auto emptyDense = std::make_shared<ModraParameter>("h", makeSet("E", 1, Json::array()));
  emptyDense->setValues(Json::array());
  auto sparse = std::make_shared<ModraParameter>("s", I);
  // Key 2 stands before key 1, and the expected block keeps that order instead of sorting.
  sparse->setValues(ModraMap{{2, 7}, {1, 3}});
  auto overTuples = std::make_shared<ModraParameter>("t", A);
  overTuples->setValues(ModraMap{{Json::array({2, 1}), true}, {Json::array({1, 2}), false}});
  auto defaultOnly = std::make_shared<ModraParameter>("u", I);
  defaultOnly->setValues(ModraMap{}, "none");
  // Lines of plain values end right at the line feed, as in f, while lines made from lists, as in
  // g, carry a blank before it.
  EXPECT_EQ(text({I, A}, {flat, deep, sparse, overTuples, defaultOnly}),
            "%I set < \n1 \n2 \n>\n"
            "%A set[2] < \n1 2 \n2 1 \n>\n"
            "%f[I]  <\n1.5\n\"t\"\n>\n"
            "%g[I,A]  <\n1 2 \n3 \n4 \n>\n"
            "%s[I]  indices <\n2 7\n1 3\n>\n"
            "%t[A]  indices <\n2 1 True\n1 2 False\n>\n"
            "%u[I]  = \"none\"  indices <\n>\n");
  EXPECT_EQ(text({makeSet("E", 1, Json::array())}, {emptyDense}), "%E set < \n>\n%h[E]  <\n>\n");
}

TEST(DataText, ParametersNeedTheirSetsByName) {
  auto I = makeSet("I", 1, Json::array({1, 2}));
  // A second object with the same name as the listed set: the lookup goes by name, so p is
  // accepted.
  auto otherI = makeSet("I", 1, Json::array({1, 2}));
  auto p = std::make_shared<ModraParameter>("p", otherI);
  p->setValues(Json::array({1, 2}));
  EXPECT_EQ(modraDataText({I}, {p}), "%I set < \n1 \n2 \n>\n%p[I]  <\n1\n2\n>\n");
  auto K = makeSet("K", 1, Json::array({1}));
  auto q = std::make_shared<ModraParameter>("q", K);
  q->setValues(Json::array({1}));
  // p alone would pass, but one bad parameter refuses the whole text.
  EXPECT_EQ(refusal([&] { modraDataText({I}, {p, q}); }), "ERROR: The set K used for the parameter q doesn't exist.");
  auto sparse = std::make_shared<ModraParameter>("r", I);
  // setValues takes the key 2.5 without complaint; the refusal comes when the text is built.
  sparse->setValues(ModraMap{{2.5, 1}}, 0);
  EXPECT_EQ(refusal([&] { modraDataText({I}, {sparse}); }),
            "ERROR: set or parameter <r>: 2.5 is not a valid index (only integers and strings)");
}

}  // namespace
}  // namespace pyModra
