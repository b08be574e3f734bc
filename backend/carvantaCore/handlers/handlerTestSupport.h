#pragma once
// Small fixtures of the handler tests: a logger that keeps its lines, items as the
// solver process gets them, and bee-line points that need no web service.
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/requests/items.h"
#include "base/recordingLogger_test.h"
#include "carvantaCore/common/logger.h"

namespace carvantaCore::testing {

// "level|module|message"
using LineLogger = base::testing::RecordingLogger;

// The item of a kind as the job loop hands it to a handler: validated, every field present.
inline base::Json itemOf(const std::string& kind, const std::string& text) {
  return validateProblem(base::parseJson(text), kind);
}

// n points a few kilometres apart, for bee-line matrices.
inline base::Json points(int n) {
  base::Json out = base::Json::array();
  for (int i = 0; i < n; ++i) out.push_back(base::Json::array({52.0 + 0.01 * i, 13.0 + 0.02 * (i % 3)}));
  return out;
}

}  // namespace carvantaCore::testing
