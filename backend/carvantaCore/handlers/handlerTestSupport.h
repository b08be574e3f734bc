#pragma once
// Small fixtures of the handler tests: a logger that keeps its lines, items as the
// solver process gets them, and bee-line points that need no web service.
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "base/recordingLogger_test.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/requests/items.h"

namespace carvantaCore::testing {

// "level|module|message"
using LineLogger = base::testing::RecordingLogger;

// The item of a kind as the job loop hands it to a handler: validated, every field present.
inline base::Json itemOf(const std::string& kind, const std::string& text) {
  return validateProblem(base::parseJson(text), kind);
}

// What building a handler of the item answers: "accepted", or the status and
// the message of its refusal ("400 no edges are available").
template <class Handler>
std::string refusalOfItem(const base::Json& item, const base::Json& section = base::Json::object()) {
  LineLogger log;
  try {
    Handler handler(item, log, section);
  } catch (const base::StatusError& e) {
    return std::to_string(e.httpStatus()) + " " + e.what();
  }
  return "accepted";
}
// The same for the item of a kind whose fields are given as text ("p": 2, ...).
template <class Handler>
std::string refusal(const std::string& kind, const std::string& fields,
                    const base::Json& section = base::Json::object()) {
  return refusalOfItem<Handler>(itemOf(kind, "{" + fields + "}"), section);
}

// n points a few kilometres apart, for bee-line matrices.
inline base::Json points(int n) {
  base::Json out = base::Json::array();
  for (int i = 0; i < n; ++i) out.push_back(base::Json::array({52.0 + 0.01 * i, 13.0 + 0.02 * (i % 3)}));
  return out;
}

}  // namespace carvantaCore::testing
