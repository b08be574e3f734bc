#pragma once
// The command line of `modra`:
//   modra MODEL -solution FILE.msol [option words] -mmsg FILE.mmsg
//         [-data-stdin NAME | -filealias ALIAS=FILE]
// Option words: -solver NAME, -opt SOLVER KEY=VALUE. Unknown words become warnings.
// The precompile step of a remote job (writes three files, solves nothing):
//   modra MODEL -o-opt A.optmodra -o-pre A.premodra -o-extern A.extdata
//         -modules precomp -no-warn-unused [option words] -mmsg FILE.mmsg
// The run on a server of what that step wrote (the model is the precompiled one):
//   modra -i-opt A.optmodra -i-pre A.premodra -i-extern A.extdata
//         [-filealias ALIAS=FILE] [-basename NAME] [-mark-used WORDS]
//         -solution FILE.msol -mmsg FILE.mmsg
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
  std::optional<double> timeLimit;     // seconds, from time_limit=
  std::optional<double> mipRelGap;     // relative gap, from mip_rel_gap=
  std::optional<std::string> logFile;  // from log_file=
  // cbc's cut generators left off in every search (the model's #@cuts-off), by
  // the names of their options without "Cuts"
  std::vector<std::string> cutsOff;
};

struct CommandLine {
  bool help = false;
  std::string modelFile;
  std::string solutionFile;
  std::string messagesFile;
  std::optional<std::string> dataStdinName;                      // -data-stdin NAME
  std::vector<std::pair<std::string, std::string>> fileAliases;  // -filealias ALIAS=FILE
  std::string solver = "highs";
  SolverSettings settings;
  std::vector<Message> warnings;  // unknown or ignored options
  // The precompile step: the files it writes (all three or none).
  std::optional<std::string> optOut, preOut, externOut;
  std::string modules;
  bool noWarnUnused = false;
  // The server's run: the files of a precompile step, and the model's name.
  std::optional<std::string> optIn, preIn, externIn;
  std::optional<std::string> baseName;
  std::vector<std::string> markUsed;  // result kinds the caller asks to keep quiet about
  bool precompile() const { return optOut.has_value(); }
};

// Parses the arguments after the program name. Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text printed by -h.
std::string helpText();

}  // namespace modra
