#pragma once
// The request log writer: one comma-separated line per event,
//   mode,server,YYYY-MM-DD,HH:MM:SS,success
// appended to the request log (by default "carvanta.log" in the current folder).
// Each line is one open, one append of the whole line and one close, so that
// threads and processes that share the file need no lock.
//
// Inside a field, backslash, comma, CR, LF and the other control characters are
// escaped (\\ \, \r \n \xNN), so that every line has exactly five fields.
#include <string>

#include "base/json.h"

namespace osm_data {

class Logging final {
 public:
  // logfile: a path text; null, an empty text or any other value gives
  // "carvanta.log". isLogging: on only for true or a number equal to 1.
  explicit Logging(const base::Json& logfile = nullptr, const base::Json& isLogging = true);

  // Appends one line when logging is on. Never fails: when the file cannot be
  // written, "cannot write log file" goes to standard output and the line is lost.
  void logging(const std::string& mode, const std::string& server, const std::string& success) const;

  const std::string& logFile() const { return logFile_; }
  bool isLogging() const { return isLogging_; }

 private:
  std::string logFile_;
  bool isLogging_;
};

// One field of a log line with its separators and control characters escaped.
std::string escapeLogField(const std::string& field);

}  // namespace osm_data
