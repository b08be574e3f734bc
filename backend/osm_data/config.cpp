/*
 * The constructor does the whole job in a fixed order: choose the file, read and complete it,
 * settle the log file, test the servers, write the dump. readOptFile works on a local value and
 * moves it into the shared conf_ only after its checks have passed. The Scheduler then gets that
 * same shared object. The dump comes last, so it holds the results of the start-up checks. A main
 * configuration that cannot be fetched is no error as long as the file has servers of its own.
 */
#include "osm_data/config.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/paths.h"
#include "osm_data/exception.h"
#include "osm_data/httpClient.h"
#include "osm_data/logging.h"
#include "osm_data/tools.h"
#include "osm_data/yamlJson.h"

extern char** environ;

namespace osm_data {

using base::Json;
namespace fs = std::filesystem;

namespace {

// A variable set to the empty string counts as unset, so the callers fall back to the project
// folder.
const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const Json& member(const Json& map, const std::string& key) {
  if (!map.is_object()) throw std::invalid_argument("a mapping was expected in place of " + base::textOf(map));
  auto it = map.find(key);
  if (it == map.end()) throw std::out_of_range("missing key '" + key + "'");
  return *it;
}

// A null or an empty string counts as unset too: "logFile: ''" in the file leads to the default
// log file.
bool isUnset(const Json& conf, const char* key) {
  auto it = conf.find(key);
  return it == conf.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

// The main configuration's servers, or null when it has none to give.
Json mainServers(const Json& conf, const ConfigOptions& options) {
  HttpRequest request;
  request.url = member(conf, "main_configuration").get<std::string>();
  if (auto proxies = conf.find("proxies"); proxies != conf.end()) request.proxies = *proxies;
  request.connectTimeout = options.mainConnect;
  request.readTimeout = options.mainRead;
  // A longer text would be refused by the reader anyway: it is not downloaded whole.
  request.maxBytes = MAX_YAML_BYTES + 1;
  const HttpResponse response = sendRequest(request);
  // Null and an exception end the same way in readOptFile: the file's own servers stay.
  if (response.status != 200) return nullptr;
  const Json document = yamlToJson(response.body);
  if (document.is_object() && document.contains("servers")) return document["servers"];
  return nullptr;
}

// Checks the lists in the order matrix, routing, geocoding and stops at the first bad entry. An
// empty list passes here.
void checkServerTypes(const Json& servers) {
  const std::pair<const char*, std::vector<std::string>> lists[] = {
      {"matrix", {"ors", "osrm"}}, {"routing", {"ors", "osrm"}}, {"geocoding", {"photon", "nominatim"}}};
  for (const auto& [key, accepted] : lists) {
    const Json& list = member(servers, key);
    if (!list.is_array()) throw std::invalid_argument(std::string("the server list ") + key + " is not a list");
    for (const Json& entry : list) {
      const Json& type = member(entry, "type");
      if (!type.is_string() || std::find(accepted.begin(), accepted.end(), type.get<std::string>()) == accepted.end())
        throw OsmException("Server type " + base::textOf(type) + " has not been implemented yet");
    }
  }
}

}  // namespace

const fs::path& projectDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the working directory stands in.
    return ec ? fs::current_path() : exe.parent_path();
  }();
  return dir;
}

std::string defaultOptFile() {
  const fs::path dir = nonEmptyEnv("CARV_CONF_DIR") ? fs::path(nonEmptyEnv("CARV_CONF_DIR")) : projectDir() / "confs";
  const fs::path local = dir / "carvanta.local.yml";
  std::error_code ec;
  if (fs::is_regular_file(local, ec)) return local.string();
  return (dir / "carvanta.yml").string();
}

std::string defaultLogFile() {
  const fs::path dir = nonEmptyEnv("CARV_LOG_DIR") ? fs::path(nonEmptyEnv("CARV_LOG_DIR")) : projectDir() / "logs";
  fs::create_directories(dir);
  return (dir / "carvanta.log").string();
}

Json systemProxies() {
  Json proxies = Json::object();
  // Every spelling first, then the lower-case ones over them.
  for (int pass = 0; pass < 2; ++pass) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const auto eq = text.find('=');
      // "_proxy" has 6 characters, so a shorter name cannot end in it.
      if (eq == std::string::npos || eq < 6) continue;
      const std::string name = text.substr(0, eq);
      std::string lowered = name;
      for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (lowered.size() <= 6 || lowered.compare(lowered.size() - 6, 6, "_proxy") != 0) continue;
      // The second pass takes lower-case names only, whatever order the environment has.
      if (pass == 1 && lowered != name) continue;
      const std::string value = text.substr(eq + 1);
      const std::string scheme = lowered.substr(0, lowered.size() - 6);
      // An empty value is ignored in the first pass, but in the second it removes the scheme:
      // HTTPS_PROXY=x with an empty https_proxy leaves no "https".
      if (!value.empty())
        proxies[scheme] = value;
      else if (pass == 1)
        proxies.erase(scheme);
    }
  }
  return proxies;
}

Config::Config(const std::string& optFile, const std::string& logFile, ConfigOptions options) {
  optFile_ = optFile.empty() ? defaultOptFile() : optFile;
  readOptFile(options);
  Json& conf = *conf_;
  if (!logFile.empty())
    conf["logFile"] = logFile;
  else if (isUnset(conf, "logFile"))
    conf["logFile"] = defaultLogFile();

  // The log file must be settled before this point, since the checks below report through this
  // log.
  const Logging log(conf["logFile"], conf["logging"]);
  log.logging("config", conf.value("isMainConfig", false) ? "loaded from mainConfig" : "local", "OK");
  Scheduler scheduler(conf_, &log, options.timeouts);
  // Starts empty, so an isMainServer written in the file does not survive.
  conf["isMainServer"] = Json::object();
  for (const char* key : {"matrix", "routing", "geocoding"}) {
    // A failed check is only recorded as false. An exception from it leaves the constructor before
    // dumpConf, so no dump is written.
    const bool passed = scheduler.checkServer(key);
    (*conf_)["isMainServer"][key] = passed;
  }
  dumpConf(*conf_);
}

void Config::readOptFile(const ConfigOptions& options) {
  try {
    Json conf = yamlToJson(base::readFile(optFile_));
    if (!conf.is_object()) throw std::invalid_argument("the top level of the file is not a mapping");
    conf["isMainConfig"] = false;
    // Must come before the download, which uses these proxies. A "proxies" key in the file keeps
    // the environment out, even when it is null or empty.
    if (!conf.contains("proxies")) {
      Json proxies = systemProxies();
      if (!proxies.empty()) conf["proxies"] = std::move(proxies);
    }
    try {
      if (conf.contains("main_configuration")) {
        Json servers = mainServers(conf, options);
        if (!servers.is_null()) {
          conf["servers"] = std::move(servers);
          conf["isMainConfig"] = true;
        } else {
          conf["isMainConfig"] = false;
        }
      }
    } catch (...) {
      conf["isMainConfig"] = false;  // the file's own servers stay
    }
    if (!conf.contains("maxUrlTries")) conf["maxUrlTries"] = 5;
    // Tested only after the download, because a main configuration may supply the servers alone.
    if (!conf.contains("servers")) throw std::out_of_range("missing key 'servers'");
    if (!conf.contains("logging")) conf["logging"] = false;
    // No key is added to the top level below: the reference stays valid.
    Json& servers = conf["servers"];
    if (!servers.is_object()) throw std::invalid_argument("servers is not a mapping");
    // Applies to downloaded servers as well: a maxTableSize in the replaced servers of the file is
    // lost, and 2500 is used unless the download names its own.
    if (!servers.contains("maxTableSize")) servers["maxTableSize"] = 2500;
    if (!servers.contains("maxNodesInRoute")) servers["maxNodesInRoute"] = 50;
    checkServerTypes(servers);
    *conf_ = std::move(conf);
  } catch (const std::exception& e) {
    throw OsmException(std::string("Internal error while reading option file: ") + e.what());
  }
}

}  // namespace osm_data
