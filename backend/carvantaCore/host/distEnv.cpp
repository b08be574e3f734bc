/*
 * Makes two folder variables ready for the rest of the process, with the environment as the only
 * output. Values that are already given are made absolute first, and only then are missing ones
 * derived from the program's path or the user's folder, so a given value wins over a derived one.
 */
#include "carvantaCore/host/distEnv.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace carvantaCore::distEnv {

namespace {

bool isUnset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

std::filesystem::path homeFolder() {
  if (!isUnset("HOME")) return std::getenv("HOME");
  std::vector<char> buffer(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  // A user without an entry gives status 0 and a null result, so both are tested. The path is
  // built from pw_dir before buffer, which holds its text, goes away.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_dir;
  return std::filesystem::current_path();
}

// A relative folder means another folder in a solver process that runs elsewhere.
void makeAbsolute(const char* name) {
  if (isUnset(name)) return;
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(std::getenv(name), ec);
  if (!ec) ::setenv(name, absolute.lexically_normal().c_str(), 1);
}

}  // namespace

void setup(const std::filesystem::path& programFile) {
  // An empty TMPDIR counts as unset: the standard library would take "" for the temporary folder.
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '\0') ::unsetenv("TMPDIR");
  makeAbsolute("CARV_CONF_DIR");
  makeAbsolute("CARV_LOG_DIR");
  std::error_code ec;
  auto absolute = std::filesystem::absolute(programFile, ec);
  if (ec) absolute = programFile;
  // Works on the text alone and follows no symbolic link. Without the absolute step,
  // bin/carvantaStdio would lead to an empty root.
  const auto root = absolute.parent_path().parent_path();
  if (isUnset("CARV_CONF_DIR")) {
    const auto confs = root / "confs";
    if (std::filesystem::is_directory(confs, ec)) ::setenv("CARV_CONF_DIR", confs.c_str(), 1);
  }
  if (isUnset("CARV_LOG_DIR")) {
    const std::filesystem::path base = isUnset("LOCALAPPDATA") ? homeFolder() : std::getenv("LOCALAPPDATA");
    ::setenv("CARV_LOG_DIR", (base / "Carvanta" / "logs").c_str(), 1);
  }
}

}  // namespace carvantaCore::distEnv
