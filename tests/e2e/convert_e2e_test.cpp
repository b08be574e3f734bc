// The convert request over the line protocol: an old X file's name and text in,
// the scenario and the name of its file out, or the refusal with its status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

fs::path legacyFixtures() {
  const char* root = std::getenv("CARVANTA_SOURCE_DIR");
  return fs::path(root ? root : ".") / "tests" / "legacy";
}

class ConvertHost {
 public:
  ConvertHost() : process_(StdioOptions{.args = {"--osmConfig=", "--noMatrixCache"}}) {
    const Json ready = process_.readMessage();
    EXPECT_EQ(ready.value("method", ""), "ready") << process_.stderrText();
  }
  ~ConvertHost() {
    process_.send(R"({"jsonrpc": "2.0", "id": "stop", "method": "shutdown"})");
    EXPECT_EQ(process_.waitExit(), 0) << process_.stderrText();
  }
  Json convert(const Json& params) {
    const std::string id = "c" + std::to_string(++requests_);
    process_.send(base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "convert"}, {"params", params}}));
    return process_.readAnswer(id);
  }

 private:
  StdioProcess process_;
  int requests_ = 0;
};

TEST(ConvertE2e, AWindowsPathGivesTheScenarioOfItsLastComponent) {
  ConvertHost host;
  const std::string text = base::readFile(legacyFixtures() / "drogma.CLPX");
  const Json answer = host.convert({{"fileName", "C:\\old\\drogma.CLPX"}, {"content", text}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(answer["result"]["fileName"], "drogma.clpx.crva");
  EXPECT_EQ(answer["result"]["scenario"], base::parseJson(base::readFile(legacyFixtures() / "drogma.clpx.crva")));
  EXPECT_EQ(answer["result"]["scenario"]["source"], "drogma.CLPX (CLPX 1.0)");
  // Members keep the order in which the converter built them.
  EXPECT_EQ(answer["result"]["scenario"].begin().key(), "format");
}

struct Refusal {
  const char* why;
  Json params;
  int httpStatus;
  std::string message;
};

TEST(ConvertE2e, FilesThatAreNotTakenOrBrokenAreRefusedWithTheirStatus) {
  const std::string formats = "TPPX, TSPX, CLPX, DLPX, NWFX, VRPX";
  const std::string nodes = "NODES\n2\nID\tx\ty\nA\t6.08\t50.77\nB\t7.09\t50.73\n";
  // A thousand places under a header of 1,503 columns: every row is filled up
  // with 1,500 empty cells.
  std::string wide = "TSPX 1.0\nNODES\n1000\nID\tx\ty";
  for (int c = 0; c < 1500; ++c) wide += "\tNote " + std::to_string(c);
  wide += "\n";
  for (int k = 0; k < 1000; ++k) wide += "N" + std::to_string(k) + "\t6.08\t50.77\n";
  const std::vector<Refusal> cases = {
      {"older format",
       {{"fileName", "route.TSP"}, {"content", "TSP 1.0\n"}},
       422,
       "not converted: route.TSP: TSP is a format of Carvanta 4 (or older) with planar coordinates and own matrices "
       "- it cannot be converted, only " +
           formats},
      {"unknown extension",
       {{"fileName", "notes.txt"}, {"content", "TPPX 1.0\n"}},
       422,
       "not converted: notes.txt: unknown format - known are " + formats},
      {"empty text", {{"fileName", "x.TPPX"}, {"content", ""}}, 422, "not converted: x.TPPX: empty file"},
      {"own matrix",
       {{"fileName", "own.TSPX"}, {"content", "TSPX 1.0\nOPTIONS\nDistFunc\tOwnDef\n" + nodes}},
       422,
       "not converted: own matrix (DistFunc OwnDef)"},
      {"planar coordinates",
       {{"fileName", "map.NWFX"}, {"content", "NWFX 1.0\nOPTIONS\nMap\tSimpleMap\n" + nodes}},
       422,
       "not converted: planar coordinates (Map SimpleMap)"},
      {"postman without edges",
       {{"fileName", "cpp.TSPX"}, {"content", "TSPX 1.0\nOPTIONS\nProblemType\tCpp\n" + nodes}},
       422,
       "not converted: Cpp without edges"},
      {"missing table",
       {{"fileName", "flow.NWFX"}, {"content", "NWFX 1.0\n" + nodes}},
       400,
       "flow.NWFX cannot be converted: flow.NWFX: no table EDGES"},
      {"too many values",
       {{"fileName", "C:\\old\\drogma.CLPX"},
        {"content",
         "CLPX 1.0\nSOURCES\n3\nName\tx\ty\tCapacity\tCost\nA\t1\t2\t3\t4\n"
         "B\t1\t2\t3\t4\nC\t1\t2\t3\t4\t5\n"}},
       400,
       "drogma.CLPX cannot be converted: drogma.CLPX SOURCES row 3: 6 values, 5 columns expected"},
      {"rows out of proportion to the text",
       {{"fileName", "wide.TSPX"}, {"content", wide}},
       400,
       "wide.TSPX cannot be converted: wide.TSPX NODES: 1000 rows of 1503 columns are out of all proportion to a "
       "file of " +
           std::to_string(wide.size()) + " bytes"},
      {"no content", {{"fileName", "x.TPPX"}}, 422, "fileName and content are needed"},
  };
  ConvertHost host;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.why);
    const Json answer = host.convert(c.params);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["error"]["code"], -32000);
    EXPECT_EQ(answer["error"]["message"], c.message);
    EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", c.httpStatus}}));
  }
}

}  // namespace
}  // namespace e2e
