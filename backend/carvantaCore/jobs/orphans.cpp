#include "carvantaCore/jobs/orphans.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "base/process.h"

namespace carvantaCore {

namespace fs = std::filesystem;

namespace {

// The host id in a name TMP_PREFIX + digits + "_" + rest, or -1 for any other name.
long long hostIdOf(std::string_view name) {
  if (name.substr(0, TMP_PREFIX.size()) != TMP_PREFIX) return -1;
  std::string_view rest = name.substr(TMP_PREFIX.size());
  const auto end = rest.find('_');
  if (end == std::string_view::npos) return -1;  // fewer than three parts
  std::string_view digits = rest.substr(0, end);
  if (digits.empty()) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  long long id = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return INT64_MAX;  // no process has such an id
  return id;
}

// A real folder (not a symbolic link) that belongs to this user.
bool isOwnFolder(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

bool isProcessAlive(pid_t pid) { return base::processExists(pid); }

void removeOrphanedTmpDirs(const fs::path& tmpRoot) {
  const long long self = ::getpid();
  for (const fs::directory_entry& entry : fs::directory_iterator(tmpRoot)) {
    const std::string name = entry.path().filename().string();
    const long long host = hostIdOf(name);
    if (host < 0 || host == self) continue;
    if (host <= INT32_MAX && isProcessAlive(static_cast<pid_t>(host))) continue;
    if (!isOwnFolder(entry.path())) continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace carvantaCore
