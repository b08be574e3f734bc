/*
 * Finds the per-user private folder and reads and writes whole files. privateDir tries its
 * candidates in a fixed order and hands each to unusablePrivate, whose empty answer means usable
 * and whose text becomes the reason in the thrown error. writeFileAtomic and readFile take a path
 * as given and do not check its folder, so a caller who wants a private file builds the path from
 * privateDir first. Failures surface as std::runtime_error.
 */
#include "base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace base {

namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// Creates dir (mode 0700) when missing and checks that it is a real folder of ours
// that nobody else can write to. Returns why it is not, empty when it is usable.
std::string unusablePrivate(const fs::path& dir) {
  // EEXIST is no failure here: the folder may stem from an earlier run, and the checks below
  // decide whether it can be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string("cannot be made: ") + std::strerror(errno);
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a symbolic link and the test for one could
  // not succeed.
  if (::lstat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != ::getuid()) return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  // Mode 0755 & 0077 gives 0055, so chmod runs; 0700 gives 0 and is left alone.
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return std::string("its mode cannot be narrowed: ") + std::strerror(errno);
  return "";
}

[[noreturn]] void refuse(const fs::path& dir, const std::string& why) {
  throw std::runtime_error("private folder " + dir.string() + " is not usable: " + why);
}

}  // namespace

fs::path privateDir() {
  // A host hands the folder it resolved to its solver processes, whose TMPDIR is a folder of their own.
  if (const char* handed = std::getenv(PRIVATE_DIR_VAR); handed && *handed) {
    // A handed folder that fails a check is an error with no fallback, whereas an unusable
    // XDG_RUNTIME_DIR below only moves on to the TMPDIR candidate.
    const fs::path dir(handed);
    if (!dir.is_absolute()) refuse(dir, "the path is not absolute");
    if (std::string why = unusablePrivate(dir); !why.empty()) refuse(dir, why);
    return dir;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    fs::path dir = fs::path(runtime) / "carvanta";
    if (unusablePrivate(dir).empty()) return dir;
  }
  fs::path dir = fs::path(envOr("TMPDIR", "/tmp")) / ("carvanta-" + std::to_string(::getuid()));
  if (std::string why = unusablePrivate(dir); !why.empty()) refuse(dir, why);
  return dir;
}

void writeFileAtomic(const fs::path& path, std::string_view text, unsigned mode) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = path;
  // Process id and random number keep concurrent writers on different names; should two still
  // clash, O_EXCL fails the open instead of sharing a file.
  tmp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(rng() % 1000000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  if (fd < 0) throw std::runtime_error("cannot write " + tmp.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only a part: with 10 bytes and a first result of 4, the next call starts at
    // offset 4 with 6 left.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close and unlink can change errno before the message is built.
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::runtime_error("cannot write " + tmp.string() + ": " + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(err));
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file gives an empty string: inserting nothing sets failbit on buf, which is not
  // tested.
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return buf.str();
}

fs::path makeTempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X in place, so it needs a writable buffer that ends in a zero byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data()))
    throw std::runtime_error("cannot create a temporary folder: " + std::string(std::strerror(errno)));
  return fs::path(buf.data());
}

}  // namespace base
