#pragma once
// The command line of `modra`:
//   modra MODEL -solution FILE.msol [option words] -mmsg FILE.mmsg
//         [-data-stdin NAME | -filealias ALIAS=FILE]
// Option words: -solver NAME, -opt SOLVER KEY=VALUE. Unknown words become warnings.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "modra/message.h"

namespace modra {

// A command line that cannot be run: the program prints it and exits with code 2.
class UsageError : public base::StatusError {
 public:
  explicit UsageError(const std::string& message) : base::StatusError(message, 400) {}
};

struct SolverSettings {
  std::optional<double> timeLimit;   // seconds, from time_limit=
  std::optional<double> mipRelGap;   // relative gap, from mip_rel_gap=
  std::optional<std::string> logFile;  // from log_file=
};

struct CommandLine {
  bool help = false;
  std::string modelFile;
  std::string solutionFile;
  std::string messagesFile;
  std::optional<std::string> dataStdinName;                     // -data-stdin NAME
  std::vector<std::pair<std::string, std::string>> fileAliases;  // -filealias ALIAS=FILE
  std::string solver = "highs";
  SolverSettings settings;
  std::vector<Message> warnings;  // unknown or ignored options
};

// Parses the arguments after the program name. Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text printed by -h.
std::string helpText();

}  // namespace modra
