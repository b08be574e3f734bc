/*
 * Finds the configuration and log places from two environment variables, with folders beside the
 * program file as the fall-back. The program file and its folder are found once and kept, while
 * the variables are looked up on each call, so a changed variable takes effect at once. Only
 * logFile creates anything on disk.
 */
#include "carvantaCore/common/paths.h"

#include <cstdlib>
#include <string>

namespace carvantaCore::paths {

namespace {

const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

const std::filesystem::path& programFile() {
  static const std::filesystem::path file = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, a file name in the working directory stands in, so
    // projectDir() becomes that directory.
    return ec ? std::filesystem::current_path() / "carvantaStdio" : exe;
  }();
  return file;
}

const std::filesystem::path& projectDir() {
  static const std::filesystem::path dir = programFile().parent_path();
  return dir;
}

std::filesystem::path confDir() {
  if (const char* dir = nonEmptyEnv("CARV_CONF_DIR")) return dir;
  return projectDir() / "confs";
}

std::filesystem::path confFile(std::string_view name) { return confDir() / std::string(name); }

std::filesystem::path osmConfigFile() {
  auto local = confFile("carvanta.local.yml");
  // With the error code, a failed check counts as no local file instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(local, ec)) return local;
  return confFile("carvanta.yml");
}

std::filesystem::path logDir() {
  if (const char* dir = nonEmptyEnv("CARV_LOG_DIR")) return dir;
  return projectDir() / "logs";
}

std::filesystem::path logFile(std::string_view name) {
  auto dir = logDir();
  std::filesystem::create_directories(dir);
  return dir / std::string(name);
}

}  // namespace carvantaCore::paths
