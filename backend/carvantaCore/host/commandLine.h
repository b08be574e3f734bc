#pragma once
// The host's command line: --logPath DIR, --osmConfig FILE, --maxProblems N,
// --debug, --noMatrixCache, -h/--help. A value follows its option or is joined to
// it by "="; a long option may be shortened to any unambiguous prefix.
#include <string>
#include <vector>

namespace carvantaCore {

inline constexpr int MAX_PROBLEMS_LIMIT = 64;  // solver processes a host may run

struct HostOptions {
  std::string logPath{};
  std::string osmConfig{};
  int maxProblems = 2;
  bool debug = false;
  bool noMatrixCache = false;
};

struct CommandLine {
  enum class Outcome { Run, Help, Error };
  Outcome outcome = Outcome::Run;
  HostOptions options;
  // Help: the help text; Error: the usage and the error, as printed to standard error.
  std::string text;
};

// args: the arguments after the program name; defaults: logPath and osmConfig
// as computed when the command line is parsed.
CommandLine parseCommandLine(const std::vector<std::string>& args, const HostOptions& defaults);

std::string usageText();
std::string helpText();

}  // namespace carvantaCore
