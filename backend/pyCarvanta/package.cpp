/*
 * Locates the folders beside the running program and gives MODRAHOME a default when the
 * environment has none.
 */
#include "pyCarvanta/package.h"

#include <cstdlib>
#include <system_error>

namespace pyCarvanta {

std::filesystem::path modraHomeFor(const std::filesystem::path& programFolder) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(programFolder, ec);
  if (ec) folder = programFolder;
  // Normalizing works on the text alone, so the folder need not exist.
  return (folder / "modra").lexically_normal();
}

bool applyModraHomeDefault(const std::filesystem::path& modraHome) {
  const char* current = std::getenv("MODRAHOME");
  if (current != nullptr && *current != '\0') return false;
  std::error_code ec;
  // With an error code, a missing or unreadable path yields false instead of throwing.
  if (!std::filesystem::is_directory(modraHome / "bin", ec)) return false;
  // Trailing slashes go, but the size check keeps a root path "/" from becoming empty.
  std::string value = modraHome.string();
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return ::setenv("MODRAHOME", value.c_str(), 1) == 0;
}

namespace {

std::filesystem::path programFolder() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current folder stands in.
  return ec ? std::filesystem::current_path(ec) : program.parent_path();
}

}  // namespace

std::filesystem::path modelFolder() { return programFolder() / "models"; }

std::filesystem::path initPackage() {
  std::filesystem::path home = modraHomeFor(programFolder());
  // The result is ignored: the default is returned even when MODRAHOME keeps another value.
  applyModraHomeDefault(home);
  return home;
}

}  // namespace pyCarvanta
