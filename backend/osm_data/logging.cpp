/*
 * Turns an event into one escaped, comma-separated line and appends it to the log file when
 * logging is on. The constructor settles the file name and the switch; logging then escapes the
 * texts, adds the local time and hands the finished line to appendLine, which opens, writes and
 * closes the file for that line. A failed write ends as a message on standard output and not as an
 * exception.
 */
#include "osm_data/logging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace osm_data {

namespace {

bool switchedOn(const base::Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1.0;
  return false;
}

bool appendLine(const std::string& file, const std::string& line) {
  // O_APPEND places a write at the current end of the file, even when others have appended
  // meanwhile. A new file is readable and writable for its owner alone.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on with the rest; an interruption by
  // a signal is simply tried again.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can still report an earlier write error, so its result counts too.
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string escapeLogField(const std::string& field) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(field.size());
  for (char ch : field) {
    // Where char is signed, UTF-8 bytes above 0x7F would be negative and be escaped as control
    // characters without this cast.
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

Logging::Logging(const base::Json& logfile, const base::Json& isLogging)
    : logFile_(logfile.is_string() && !logfile.get_ref<const std::string&>().empty() ? logfile.get<std::string>()
                                                                                     : std::string("carvanta.log")),
      isLogging_(switchedOn(isLogging)) {}

void Logging::logging(const std::string& mode, const std::string& server, const std::string& success) const {
  if (!isLogging_) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // The format holds a comma of its own, so the stamp fills two of the five fields and must not be
  // escaped.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d,%H:%M:%S", &local);
  const std::string line =
      escapeLogField(mode) + "," + escapeLogField(server) + "," + stamp + "," + escapeLogField(success) + "\n";
  if (!appendLine(logFile_, line)) {
    std::fputs("cannot write log file\n", stdout);
    std::fflush(stdout);
  }
}

}  // namespace osm_data
