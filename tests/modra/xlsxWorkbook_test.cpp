// Real workbooks: a flat OpenDocument text turned into xlsx by LibreOffice, read
// into a model's data, a transportation model solved by the built program, its
// solution written into the workbook, and the written file checked by
// LibreOffice again (one CSV per sheet) and by our own reader.
#include "pyModra/xlsx/XlsxWorkbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/childProcess.h"
#include "base/paths.h"
#include "pyModra/ModraXlsData.h"
#include "pyModra/pyModra.h"
#include "pyModra/xlsx/testWorkbooks.h"

namespace modraE2e {
namespace {

using base::Json;
using namespace pyModra;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(MODRA_E2E_XLSX_FIXTURES);
const char* const kSoffice = "/usr/bin/soffice";

// A LibreOffice profile that recalculates xlsx formulas on loading (its
// default keeps the stored results, whatever the file asks for).
void recalculatingProfile(const fs::path& profile) {
  fs::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
         "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
         "oor:op=\"fuse\"><value>0</value></prop></item>\n"
         "</oor:items>\n";
}

// One LibreOffice conversion with a profile of its own (a shared one would
// clash with other runs and the user's own office).
void convert(const fs::path& profile, const std::string& filter, const fs::path& outDir, const fs::path& input) {
  base::ChildProcess child(base::SpawnOptions{
      .argv = {kSoffice, "-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to", filter,
               "--outdir", outDir.string(), input.string()},
      .stdinMode = base::StreamMode::null,
      .endGroupWithChild = true,
  });
  const auto output = child.communicate("", {}, std::chrono::seconds(180));
  ASSERT_FALSE(output.timedOut) << "soffice did not finish";
  ASSERT_EQ(child.wait(), 0) << output.out << output.err;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of a CSV text (fields separated by ",", quotes doubled inside quotes).
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class RealWorkbook : public ::testing::Test {
 protected:
  // The workbook LibreOffice made of the fixture, made once for all tests.
  static void SetUpTestSuite() {
    ASSERT_TRUE(fs::exists(kSoffice)) << "LibreOffice (libreoffice-calc-nogui) is needed: scripts/install-deps";
    shared_ = base::makeTempDir("xlsx_e2e_");
    convert(shared_ / "profile", "xlsx", shared_, kFixtures / "transport.fods");
    ASSERT_TRUE(fs::exists(shared_ / "transport.xlsx"));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(shared_, ec);
  }
  void SetUp() override {
    setenv("MODRAHOME", MODRA_E2E_MODRAHOME, 1);
    dir_ = base::makeTempDir("xlsx_case_");
    fs::copy_file(shared_ / "transport.xlsx", dir_ / "transport.xlsx");
    fs::copy_file(kFixtures / "transport.xdat", dir_ / "transport.xdat");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string xdat() const { return (dir_ / "transport.xdat").string(); }
  std::string book() const { return (dir_ / "transport.xlsx").string(); }

  static fs::path shared_;
  fs::path dir_;
};

fs::path RealWorkbook::shared_;

TEST_F(RealWorkbook, ReadsIntoSetsAndParameters) {
  ModraXlsData data(xdat());
  ::testing::internal::CaptureStdout();
  const auto [sets, parameters] = data.readXlsData();
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]->values(), Json::array({"Köln", "München"}));
  EXPECT_EQ(sets[1]->values(), Json::array({1.0, 2.0, 3.0}));
  ASSERT_EQ(parameters.size(), 3u);
  EXPECT_EQ(parameters[0]->values(), Json::array({40.0, 40.0}));
  EXPECT_EQ(parameters[1]->values(), Json::array({20.0, 40.0, 15.0}));
  EXPECT_EQ(parameters[2]->values(), Json::array({Json::array({3.0, 1.0, 4.0}), Json::array({2.0, 5.0, 3.0})}));
  EXPECT_EQ(data.sheetNames(), (std::vector<std::string>{"Daten", "Kosten", "Ergebnis"}));
  // A formula cell reads as its last result.
  EXPECT_EQ(xlsx::XlsxWorkbook::open(book())->readRange("Daten", "A4:B4"), Json::array({"Summe", 80.0}));
}

TEST_F(RealWorkbook, ASolvedModelWritesItsSolutionIntoTheWorkbook) {
  const xlsx::testing::Parts before = xlsx::testing::readZip(book());
  {
    Modra session(std::string(MODRA_E2E_MODELS) + "/transport.modra");
    ::testing::internal::CaptureStdout();
    session.setXlsDataFile(xdat());
    session.setOption("-solver highs");
    session.solve();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(session.solverStatus(), SOLVER_OK) << session.solverMessage();
    EXPECT_DOUBLE_EQ(session.solution()->value(), 125);
    EXPECT_NE(out.find("MODRA: Writing solution to Excel file <" + book() + ">"), std::string::npos) << out;
  }

  // LibreOffice reads the written workbook: one CSV per sheet, the formula over
  // the written cells recalculated on loading (as the workbook asks).
  const fs::path csv = dir_ / "csv";
  fs::create_directory(csv);
  recalculatingProfile(dir_ / "profile");
  convert(dir_ / "profile", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", csv,
          book());
  const auto sheet = [&](const std::string& name) { return csvRows(readText(csv / ("transport-" + name + ".csv"))); };
  // Rows run to the sheet's last used column.
  const auto head = [](const std::vector<std::string>& row, std::size_t n) {
    return std::vector<std::string>(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(std::min(n, row.size())));
  };
  const auto ergebnis = sheet("Ergebnis");
  ASSERT_GE(ergebnis.size(), 5u);
  EXPECT_EQ(ergebnis[0], (std::vector<std::string>{"Menge", "1", "2", "3"}));
  EXPECT_EQ(ergebnis[1], (std::vector<std::string>{"Köln", "0", "40", "0"}));
  EXPECT_EQ(ergebnis[2], (std::vector<std::string>{"München", "20", "0", "15"}));
  EXPECT_EQ(ergebnis[3].at(1), "75");   // =SUM(B2:D3), recalculated
  EXPECT_EQ(ergebnis[4].at(1), "125");  // the objective value in place of the formula =1+1
  const auto uebersicht = sheet("Übersicht");
  ASSERT_GE(uebersicht.size(), 6u);
  EXPECT_EQ(uebersicht[0].at(0), "optimal");
  EXPECT_EQ(uebersicht[0].at(1), "cost");
  EXPECT_EQ(uebersicht[1].at(1), "40");
  EXPECT_EQ(uebersicht[1].at(2), "35");
  EXPECT_EQ(head(uebersicht[3], 2), (std::vector<std::string>{"x[Köln,1]", "x[Köln,2]"}));
  EXPECT_EQ(head(uebersicht[4], 2), (std::vector<std::string>{"x[Köln,3]", "x[München,1]"}));
  EXPECT_EQ(head(uebersicht[5], 2), (std::vector<std::string>{"x[München,2]", "x[München,3]"}));
  EXPECT_EQ(sheet("Daten").at(1), (std::vector<std::string>{"Köln", "40", "", "1", "20"}));

  // Our reader reads the same back.
  auto written = xlsx::XlsxWorkbook::open(book());
  EXPECT_EQ(written->sheetNames(), (std::vector<std::string>{"Daten", "Kosten", "Ergebnis", "Übersicht"}));
  EXPECT_EQ(written->readRange("Ergebnis", "B2:D3"),
            Json::array({Json::array({0.0, 40.0, 0.0}), Json::array({20.0, 0.0, 15.0})}));
  EXPECT_EQ(written->readRange("Ergebnis", "B5"), 125.0);
  EXPECT_EQ(written->readRange("Übersicht", "A1:C2"),
            Json::array({Json::array({"optimal", "cost", nullptr}), Json::array({nullptr, 40.0, 35.0})}));

  // Entries that no write touched are the very bytes LibreOffice wrote.
  const xlsx::testing::Parts after = xlsx::testing::readZip(book());
  EXPECT_NE(after.at("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
  int code = 0;
  zip_t* was = zip_open((shared_ / "transport.xlsx").c_str(), ZIP_RDONLY, &code);
  zip_t* is = zip_open(book().c_str(), ZIP_RDONLY, &code);
  ASSERT_TRUE(was != nullptr && is != nullptr);
  const std::set<std::string> rewritten = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml",
                                           "xl/worksheets/sheet3.xml"};
  for (const auto& [name, content] : before) {
    if (rewritten.count(name) > 0) continue;
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_EQ(after.at(name), content) << name;
    zip_stat_t a, b;
    ASSERT_EQ(zip_stat(was, name.c_str(), 0, &a), 0);
    ASSERT_EQ(zip_stat(is, name.c_str(), 0, &b), 0);
    EXPECT_EQ(a.crc, b.crc) << name;
    EXPECT_EQ(a.comp_size, b.comp_size) << name;
    EXPECT_EQ(a.comp_method, b.comp_method) << name;
  }
  zip_close(was);
  zip_close(is);
  EXPECT_EQ(after.size(), before.size() + 1);  // the part of the added sheet
}

}  // namespace
}  // namespace modraE2e
