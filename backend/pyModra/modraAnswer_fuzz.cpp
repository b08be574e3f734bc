// A remote solve with any results from the server: a model connected to the fake
// server gets the input's messages and solution texts and ends with a solution
// it can read or a ModraException, never a crash or a hang.
//
// Input: the first byte picks the answers' statuses; the rest is split at the
// byte 0x1e into the messages text, the solution text and the text of the
// knock answer that reports the finished job.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/fuzzInput_test.h"
#include "base/paths.h"
#include "pyModra/pyModra.h"
#include "pyModra/testing/modraServerFake.h"

namespace {

using namespace pyModra;

struct Harness {
  std::filesystem::path folder = base::makeTempDir("modra_answer_fuzz_");
  std::string model = (folder / "tpp.modra").string();
  testing::ModraServerFake server;
  Harness() {
    setenv("MODRAHOME", MODRAHOME, 1);
    std::ofstream(model) << "set I;\nparam a{I};\nvar x{I} >= 0;\nminimize cost: sum{i in I} a[i] * x[i];\nend;\n";
  }
};

// At least three chunks: the messages, the solutions and the last answer.
std::vector<std::string> chunksOf(std::string_view text) {
  std::vector<std::string> out = base::testing::fuzzChunks(text);
  out.resize(std::max<std::size_t>(out.size(), 3));
  return out;
}

// What a caller reads after the solve: the objective and the activities of x by
// key (a name or key that is not there is std::out_of_range, as documented).
void readResults(const Modra& m) {
  if (const auto s = m.solution()) (void)s->value();
  for (const char* name : {"x", "total"}) {
    try {
      const auto family = m.family(name);
      if (!family) continue;
      for (const base::Json& key : {base::Json(1), base::Json(2), base::Json("1")}) {
        try {
          (void)family->at(key)->activity();
        } catch (const std::out_of_range&) {
        }
      }
    } catch (const std::out_of_range&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* h = new Harness();
  if (size < 1) return 0;
  const std::vector<std::string> chunks = chunksOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::int64_t messagesStatus = (data[0] & 1) != 0 ? MODRASERVER_ERROR : PROBLEM_FINISHED;
  const std::int64_t solutionStatus = (data[0] & 2) != 0 ? MODRASERVER_ERROR : PROBLEM_FINISHED;
  h->server.answer("getModraMessages", XmlRpcArray{messagesStatus, "refused", chunks[0]});
  h->server.answer("getSolutions", XmlRpcArray{solutionStatus, "refused", chunks[1]});
  h->server.script("knock", {testing::Reply{XmlRpcArray{PROBLEM_NOTRUNNING, "", ""}},
                             testing::Reply{XmlRpcArray{PROBLEM_FINISHED, "", chunks[2]}}});
  try {
    Modra m(h->model);
    auto I = std::make_shared<ModraSet>("I");
    I->setValues(1, 2);
    auto a = std::make_shared<ModraParameter>("a", I);
    a->setValues(base::Json::array({3, 4}));
    m.setSets(I);
    m.setParameters(a);
    m.setRefreshTime(0.001);
    m.setOutput(false);
    m.connect(h->server.url());
    m.solve();
    readResults(m);
  } catch (const ModraException&) {
  } catch (const base::StatusError&) {
    // A number field that is no number (the reader's documented refusal).
  }
  return 0;
}
