#pragma once
// Small helpers of the client's tests: a temporary folder, the lines of the
// request log, and the OsmException that a call throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/tempDir_test.h"
#include "osm_data/exception.h"

namespace osm_data::testing {

using TempFolder = base::testing::TempDir;

// One line of the request log without its date and time.
struct LogLine {
  std::string mode, server, success;
  bool operator==(const LogLine&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const LogLine& l) {
    return out << "(" << l.mode << " | " << l.server << " | " << l.success << ")";
  }
};

// The lines of a request log, split at the commas that are not escaped.
inline std::vector<LogLine> logLines(const std::filesystem::path& file) {
  std::vector<LogLine> out;
  if (!std::filesystem::exists(file)) return out;
  std::istringstream in(base::readFile(file));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        fields.back() += line.substr(i, 2);
        ++i;
      } else if (line[i] == ',') {
        fields.emplace_back();
      } else {
        fields.back() += line[i];
      }
    }
    EXPECT_EQ(fields.size(), 5u) << line;
    if (fields.size() == 5) out.push_back({fields[0], fields[1], fields[4]});
  }
  return out;
}

// The OsmException that f throws; a test failure when it throws none.
template <typename F>
OsmException osmFailure(F&& f) {
  try {
    f();
  } catch (const OsmException& e) {
    return e;
  }
  ADD_FAILURE() << "no OsmException was thrown";
  return OsmException("(none)", 0);
}

}  // namespace osm_data::testing
