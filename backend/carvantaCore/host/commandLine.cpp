/*
 * Turns the argument vector into a CommandLine whose outcome is Run, Help or Error, and neither
 * prints nor exits itself. The parser walks the arguments from left to right, finds each option in
 * one static table and writes its value over the defaults. The helpers refuse input by throwing
 * UsageError, which the parser catches and turns into the usage text plus a message. Paths are
 * checked once, after the last argument has been read.
 */
#include "carvantaCore/host/commandLine.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace carvantaCore {

namespace {

enum class Option { Help, LogPath, OsmConfig, MaxProblems, Debug, NoMatrixCache };

struct OptionSpec {
  std::string_view name;
  Option option;
  bool takesValue;
};

// --help must stay the first entry, because lookUp answers -h with OPTIONS[0].
constexpr OptionSpec OPTIONS[] = {
    {"--help", Option::Help, false},          {"--logPath", Option::LogPath, true},
    {"--osmConfig", Option::OsmConfig, true}, {"--maxProblems", Option::MaxProblems, true},
    {"--debug", Option::Debug, false},        {"--noMatrixCache", Option::NoMatrixCache, false},
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An exact name wins at once; otherwise the name must be the prefix of exactly one option. "--log"
// finds --logPath today, but would become ambiguous if another option starting with "--log" were
// added. The returned reference points into the static table and stays valid.
const OptionSpec& lookUp(std::string_view name) {
  if (name == "-h") return OPTIONS[0];
  std::vector<const OptionSpec*> matches;
  for (const auto& spec : OPTIONS) {
    if (spec.name == name) return spec;
    // The length check keeps a bare "--", which is what remains of an argument like "--=x", from
    // matching every option as a prefix.
    if (name.size() > 2 && spec.name.substr(0, name.size()) == name) matches.push_back(&spec);
  }
  if (matches.empty()) throw UsageError("unrecognized arguments: " + std::string(name));
  if (matches.size() > 1) {
    std::string candidates;
    for (const auto* spec : matches) candidates += (candidates.empty() ? "" : ", ") + std::string(spec->name);
    throw UsageError("ambiguous option: " + std::string(name) + " could match " + candidates);
  }
  return *matches.front();
}

// Decides whether an argument can serve as the value of the option before it. "-" and an empty
// argument can, and so can "-3", which parses as an integer to its last character; "-3x" stops at
// the x and counts as an option.
bool looksLikeOption(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  int ignored = 0;
  auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), ignored);
  return !(ec == std::errc() && end == arg.data() + arg.size());  // a negative number is a value
}

int parseMaxProblems(std::string_view text) {
  std::string_view digits = text;
  // std::from_chars accepts a minus sign but no plus sign, so one plus is dropped first: "+8"
  // gives 8, "++8" stays invalid.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow std::from_chars still moves end past all the digits. So 99999999999 counts as a
  // whole number and gets the range message below, while "2.5" stops at the point and is an
  // invalid int.
  const bool whole = !digits.empty() && end == digits.data() + digits.size();
  if (!whole || (ec != std::errc() && ec != std::errc::result_out_of_range))
    throw UsageError("argument --maxProblems: invalid int value: '" + std::string(text) + "'");
  if (ec == std::errc::result_out_of_range || value < 1 || value > MAX_PROBLEMS_LIMIT)
    throw UsageError("argument --maxProblems: must be between 1 and " + std::to_string(MAX_PROBLEMS_LIMIT) + ", not " +
                     std::string(text));
  return value;
}

}  // namespace

std::string usageText() {
  return "usage: carvantaStdio [-h] [--logPath LOGPATH] [--osmConfig OSMCONFIG]\n"
         "                     [--maxProblems MAXPROBLEMS] [--debug] [--noMatrixCache]\n";
}

std::string helpText() {
  return usageText() +
         "\n"
         "local JSON-RPC interface of Carvanta (stdin/stdout)\n"
         "\n"
         "options:\n"
         "  -h, --help            show this help message and exit\n"
         "  --logPath LOGPATH     directory for the log files and the matrix cache\n"
         "                        (default: <project>/logs or CARV_LOG_DIR)\n"
         "  --osmConfig OSMCONFIG\n"
         "                        OSM servers (default: confs/carvanta.local.yml or\n"
         "                        confs/carvanta.yml)\n"
         "  --maxProblems MAXPROBLEMS\n"
         "                        problems solved at the same time\n"
         "  --debug               debug messages in the log file\n"
         "  --noMatrixCache       without the cache of the OSM matrices (default:\n"
         "                        matrixCache.sqlite in logPath)\n";
}

// A path handed on to the solver processes, which run in other folders, must be absolute; a control
// character in it is a mistake (or an attempt to forge log lines), never a folder name.
static std::string checkedPath(const char* option, const std::string& path) {
  // An empty path stays empty, so "--logPath=" clears the default instead of naming a folder.
  if (path.empty()) return path;
  // The bytes are read as unsigned: where char is signed, the bytes of a UTF-8 name would be
  // negative and pass for control characters.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f)
      throw UsageError("argument " + std::string(option) + ": the path holds a control character");
  // The normalising works on the text alone, so the path need not exist: "logs/./x/.." becomes
  // "logs/" under the current folder.
  return std::filesystem::absolute(path).lexically_normal().string();
}

CommandLine parseCommandLine(const std::vector<std::string>& args, const HostOptions& defaults) {
  CommandLine result;
  result.options = defaults;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      std::string_view arg = args[i];
      // "--" has to be named here because looksLikeOption accepts it.
      if (!looksLikeOption(arg) || arg == "--") throw UsageError("unrecognized arguments: " + args[i]);
      // Being optional, it tells "--logPath=", an empty value, from "--logPath", which still has
      // to take the next argument.
      std::optional<std::string> joined;
      // The split is at the first "=", so a value may itself contain one.
      if (auto eq = arg.find('='); eq != std::string_view::npos && arg.substr(0, 2) == "--") {
        joined = std::string(arg.substr(eq + 1));
        arg = arg.substr(0, eq);
      }
      const OptionSpec& spec = lookUp(arg);
      std::string value;
      if (spec.takesValue) {
        if (joined) {
          value = *joined;
        } else if (i + 1 < args.size() && !looksLikeOption(args[i + 1])) {
          // Advancing i consumes the value, so the loop does not read it again as an argument.
          value = args[++i];
        } else {
          throw UsageError("argument " + std::string(spec.name) + ": expected one argument");
        }
      } else if (joined) {
        throw UsageError("argument " + std::string(spec.name) + ": ignored explicit argument '" + *joined + "'");
      }
      switch (spec.option) {
        case Option::Help:
          result.outcome = CommandLine::Outcome::Help;
          result.text = helpText();
          return result;
        case Option::LogPath: result.options.logPath = value; break;
        case Option::OsmConfig: result.options.osmConfig = value; break;
        case Option::MaxProblems: result.options.maxProblems = parseMaxProblems(value); break;
        case Option::Debug: result.options.debug = true; break;
        case Option::NoMatrixCache: result.options.noMatrixCache = true; break;
      }
    }
    // Checked after the loop, so the defaults pass through as well, and of a repeated option only
    // the last path counts.
    result.options.logPath = checkedPath("--logPath", result.options.logPath);
    result.options.osmConfig = checkedPath("--osmConfig", result.options.osmConfig);
  } catch (const UsageError& e) {
    result.outcome = CommandLine::Outcome::Error;
    result.text = usageText() + "carvantaStdio: error: " + e.what() + "\n";
  }
  return result;
}

}  // namespace carvantaCore
