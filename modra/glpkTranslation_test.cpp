/*
 * Runs translateModel on models from the test data folder and on one written by the test itself,
 * then checks the resulting Problem or the last message. The translate helper of the fixture turns
 * client data text into MathProg in a fresh temporary folder, passes its path on and keeps the
 * progress lines for later checks. The quote removal of bareName is tested by itself, without a
 * folder.
 */
#include "modra/glpkTranslation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "modra/dataText.h"

namespace modra {
namespace {

namespace fs = std::filesystem;

std::string testdata(const std::string& name) { return std::string(MODRA_TESTDATA) + "/" + name; }

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GlpkTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("modra_test_"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Translates a model with a data text (client form) written to the folder.
  Translation translate(const std::string& model, const std::string& dataText) {
    TranslationInput input{model, std::nullopt, "m.mdat"};
    // With an empty data text dataPath stays unset, so the translation runs on the model alone.
    if (!dataText.empty()) {
      std::string path = (dir_ / "data.dat").string();
      // The stream is a temporary that closes at the end of this statement, so the file is
      // complete before translateModel opens it.
      std::ofstream(path) << translateDataText(dataText).mathProg;
      input.dataPath = path;
    }
    return translateModel(input, [this](std::string_view l) { output_.emplace_back(l); });
  }

  fs::path dir_;
  std::vector<std::string> output_;
};

TEST_F(GlpkTranslationTest, BuildsTheProblemWithBareNames) {
  Translation t = translate(testdata("fixed_charge.modra"), slurp(testdata("fixed_charge.mdat")));
  // The ASSERT leaves the test on failure, so the dereference below never meets an empty optional;
  // the first message says why.
  ASSERT_TRUE(t.problem) << (t.messages.empty() ? "" : t.messages[0].description);
  const Problem& p = *t.problem;
  EXPECT_EQ(p.objectiveName, "cost");
  EXPECT_FALSE(p.maximize);
  ASSERT_EQ(p.columns.size(), 9u);
  EXPECT_EQ(p.columns[1].name, "x[1,south]");
  EXPECT_EQ(p.columns[1].type, 'C');
  EXPECT_EQ(p.columns[1].cost, 5);
  EXPECT_EQ(p.columns[6].name, "y[1]");
  EXPECT_EQ(p.columns[6].type, 'B');
  EXPECT_EQ(p.columns[6].upper, 1);
  // the objective row is not among the constraints
  ASSERT_EQ(p.rows.size(), 5u);
  EXPECT_EQ(p.rows[0].name, "supplies[1]");
  EXPECT_EQ(p.rows[0].type, RowType::Upper);
  EXPECT_EQ(p.rows[3].name, "demands[north]");
  EXPECT_EQ(p.rows[3].lower, 20);
  // y[1] appears in supplies[1] with -a[1]
  ASSERT_EQ(p.columnStart[7] - p.columnStart[6], 1u);
  // With exactly one entry in the column, columnStart[6] points at it: row 0 is supplies[1], and
  // the value -30 stands for a[1] = 30.
  EXPECT_EQ(p.rowIndex[p.columnStart[6]], 0);
  EXPECT_EQ(p.value[p.columnStart[6]], -30);
  EXPECT_FALSE(output_.empty());
}

TEST_F(GlpkTranslationTest, ErrorsCarryFileAndLine) {
  struct Case {
    std::string model;
    std::string data;
    std::string location;
    std::string module;
  };
  fs::path missing = dir_ / "missing.modra";
  std::ofstream(missing) << "set I;\nparam a{I};\nvar x{I};\nminimize z: sum{i in I} a[i] * x[i];\n";
  const std::vector<Case> cases = {
      {testdata("syntax_error.modra"), "", "syntax_error.modra:5", "model"},
      // a data text value for a set element the model does not know
      {testdata("transport.modra"), "%I set < \n1 \n>\n%J set < 1..1 >\n%a[I]  <\n1\n>\n%zz < 3 >\n", "m.mdat:8",
       "data"},
      // no value for a[2]: found while generating
      {missing.string(), "%I set < \n1 \n2 \n>\n%a[I]  indices <\n1 5\n>\n", "missing.modra:4", "model"},
  };
  for (const Case& c : cases) {
    Translation t = translate(c.model, c.data);
    EXPECT_FALSE(t.problem) << c.location;
    ASSERT_FALSE(t.messages.empty()) << c.location;
    // Only the last message is checked, as others may come before it.
    EXPECT_EQ(t.messages.back().type, "error");
    EXPECT_EQ(t.messages.back().location, c.location) << t.messages.back().description;
    EXPECT_EQ(t.messages.back().module, c.module);
  }
}

TEST(BareNameTest, DropsTheQuotesOfTextIndices) {
  EXPECT_EQ(bareName("x[1,2]"), "x[1,2]");
  EXPECT_EQ(bareName("x[1,'New York']"), "x[1,New York]");
  // A doubled quote inside a quoted index stands for one quote character, which must survive.
  EXPECT_EQ(bareName("y['it''s']"), "y[it's]");
  EXPECT_EQ(bareName("z"), "z");
}

}  // namespace
}  // namespace modra
