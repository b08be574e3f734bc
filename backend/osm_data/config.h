#pragma once
// The web-service configuration: read from a YAML file, its server lists
// replaced by those of a main configuration downloaded over HTTP when the file
// names one, completed with defaults, its server types checked, the first server
// of each kind tested once, and the result written to the dump file from which
// every loader reads it.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "base/json.h"
#include "osm_data/scheduler.h"

namespace osm_data {

// The configuration folder (CARV_CONF_DIR, else "confs" of the project folder),
// and in it "carvanta.local.yml" when that is a regular file, else "carvanta.yml".
std::string defaultOptFile();

// "carvanta.log" in the log folder (CARV_LOG_DIR, else "logs" of the project
// folder), which is created with its parents.
std::string defaultLogFile();

// The folder of the program file: the project folder of the fall-backs above.
const std::filesystem::path& projectDir();

// The system's proxy settings: scheme -> address from the <scheme>_proxy variables
// of the environment (the lower-case spelling wins), "no" from no_proxy.
base::Json systemProxies();

struct ConfigOptions {
  Timeouts timeouts{};                          // the start-up checks
  std::chrono::milliseconds mainConnect{3000};  // the download of the main configuration
  std::chrono::milliseconds mainRead{10000};
};

class Config {
 public:
  // optFile, logFile: empty for the defaults (logFile also yields to a logFile of
  // the file). Does all the work; throws OsmException, and lets through the errors
  // of creating the log folder and of a start-up check that cannot form its request.
  explicit Config(const std::string& optFile = "", const std::string& logFile = "", ConfigOptions options = {});

  // The configuration itself (shared, not a copy).
  std::shared_ptr<base::Json> getConf() const { return conf_; }
  const base::Json& conf() const { return *conf_; }
  const std::string& optFile() const { return optFile_; }

 private:
  void readOptFile(const ConfigOptions& options);

  std::shared_ptr<base::Json> conf_ = std::make_shared<base::Json>(base::Json::object());
  std::string optFile_;
};

}  // namespace osm_data
