/*
 * Reads a semicolon-separated option file into the settings of a session: model and data files,
 * result files, run mode, limits and output flags. parseOptFile loads all lines first and hands
 * them one by one to applyLine, which splits a line, unwraps its value and stores it by key. Lines
 * take effect in file order, so a later line can build on or replace what an earlier one set.
 * Failures of the helpers are standard exceptions, which parseOptFile turns into a ModraException.
 */
#include "pyModra/ModraArgs.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "pyModra/ModraException.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

// Empty fields are kept, since callers address fields by position: "a;;b" gives three fields, and
// a line without a semicolon gives one.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at = line.find(';'); at != std::string::npos; at = line.find(';', start)) {
    fields.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The whole text must be a number that fits an int: "12x", an empty value or an overflow throws
// invalid_argument. The plus sign is removed first because from_chars does not accept one.
int decimalInteger(const std::string& key, const std::string& value) {
  std::string_view text = text::trim(value);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("the value '" + value + "' of " + key + " is no integer");
  }
  return v;
}

}  // namespace

namespace detail {

// Only a dot in the last path component counts: "dir/model.v2.mod" becomes "dir/model.v2", while
// "a.b/model" is returned unchanged.
std::string pathWithoutExtension(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return path;
  return path.substr(0, dot);
}

}  // namespace detail

ModraArgs::ModraArgs(std::optional<std::string> optFile) : optFile_(std::move(optFile)) {}

// An unknown mode throws before the assignment, so the previous mode stays in force.
void ModraArgs::setRunMode(int mode) {
  switch (mode) {
    case MODRA_LOCAL:
    case MODRA_REMOTE_SOLVE:
    case MODRA_REMOTE_SEND:
    case MODRA_REMOTE_KNOCK:
    case MODRA_REMOTE_RETRIEVE:
    case MODRA_REMOTE_CANCEL:
    case PYMODRA: runMode_ = mode; return;
    default: throw ModraException("Wrong running mode ");
  }
}

std::string ModraArgs::optAlias() const { return optFile_ ? detail::pathWithoutExtension(*optFile_) : std::string(); }

void ModraArgs::parseOptFile() {
  // Thrown outside the try block, so this message goes out without the parsing prefix.
  if (!optFile_ || optFile_->empty()) throw ModraException("Cannot parse option file, because it is not defined");
  int xlsDataLines = 0;
  // The list is the option file's: a session reads the option file of every
  // precompile step (each connect) into the same arguments.
  externalFiles_.clear();
  try {
    std::ifstream in(*optFile_);
    if (!in) throw std::runtime_error(std::string(std::strerror(errno)) + ": '" + *optFile_ + "'");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Reaching the end of the file also ends the loop above but does not set badbit, so this
    // catches real read errors only.
    if (in.bad()) throw std::runtime_error(std::string(std::strerror(errno)) + ": '" + *optFile_ + "'");
    if (lines.empty()) throw ModraException("Cannot read options from opt file");
    for (const std::string& line : lines) applyLine(line, xlsDataLines);
    if (xlsDataLines > 1) throw ModraException("Only one ModraXlsData file per Modra model is allowed");
  } catch (const ModraException& e) {
    throw ModraException("Something went wrong while parsing Modra arguments: " + e.msg());
  } catch (const std::exception& e) {
    throw ModraException(std::string("Something went wrong while parsing Modra arguments: ") + e.what());
  }
}

void ModraArgs::applyLine(const std::string& rawLine, int& xlsDataLines) {
  const std::string line(text::trim(rawLine));
  if (line.empty() || line.front() == '#') return;
  const std::vector<std::string> fields = splitFields(line);
  if (fields.size() < 10) throw std::out_of_range("the option line '" + line + "' has fewer than 10 fields");
  // A "0" in the tenth field marks an option without a value; such a line may end there, any other
  // needs an eleventh field.
  const bool hasValue = fields[9] != "0";
  if (hasValue && fields.size() < 11) throw std::out_of_range("the option line '" + line + "' has no value field");
  const std::string raw = hasValue ? fields[10] : std::string();
  // The value comes enclosed in one character at each end.
  const std::string value = raw.size() < 3 ? std::string() : raw.substr(1, raw.size() - 2);
  const bool empty = raw.empty();
  const std::string key = upper(fields[0]);
  const auto named = [&](const char* extension) { return empty ? modelName_ + extension : value; };

  if (key == "I") {
    modraFile_ = value;
    modelName_ = detail::pathWithoutExtension(value);
  } else if (key == "XLSDATA") {
    xlsDataFile_ = empty || value == ":" ? modelName_ + ".xdat" : value;
    ++xlsDataLines;
  } else if (key == "DATA") {
    externalFiles_.push_back(empty || value == ":" ? modelName_ + ".mdat" : value);
  } else if (key == "INCLUDE") {
    externalFiles_.push_back(value);
  } else if (key == "URL") {
    url_ = value;
    // A SEND, KNOCK, RETRIEVE or CANCEL line after the URL line replaces this mode; one before it
    // is overwritten here.
    runMode_ = MODRA_REMOTE_SOLVE;
  } else if (key == "SEND") {
    runMode_ = MODRA_REMOTE_SEND;
  } else if (key == "KNOCK") {
    runMode_ = MODRA_REMOTE_KNOCK;
  } else if (key == "RETRIEVE") {
    runMode_ = MODRA_REMOTE_RETRIEVE;
  } else if (key == "CANCEL") {
    runMode_ = MODRA_REMOTE_CANCEL;
  } else if (key == "MAXTRIES") {
    maxTries_ = decimalInteger(key, value);
  } else if (key == "MAXTIME") {
    maxTime_ = decimalInteger(key, value);
  } else if (key == "MMSG") {
    messageFile_ = named(".mmsg");
  } else if (key == "SOLUTION") {
    solFile_ = named(".msol");
  } else if (key == "SOLUTIONASCII") {
    solAsciiFile_ = named(".sol");
  } else if (key == "SOLUTIONCSV") {
    solCsvFile_ = named(".csv");
  } else if (key == "M" || key == "FM" || key == "P" || key == "MATRIX") {
    isFileOut_ = true;
  } else if (key == "SILENT") {
    isSilent_ = true;
  } else if (key == "DISPLAY") {
    isDisplayOpt_ = true;
  } else if (key == "SOLVER") {
    // Keys that match no branch are ignored without an error.
    solver_ = value;
  }
}

}  // namespace pyModra
