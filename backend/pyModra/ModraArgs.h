#pragma once
// The run arguments of a session: run mode, solver, the names of result and
// data files, the settings of a remote server and output flags, as an option
// file of the program's precompile run gives them.
#include <optional>
#include <string>
#include <vector>

#include "pyModra/ModraDefs.h"

namespace pyModra {

class ModraArgs {
 public:
  // Records the option-file name without reading or creating the file.
  explicit ModraArgs(std::optional<std::string> optFile = std::nullopt);

  // ModraException "Wrong running mode " for any mode but the run modes.
  void setRunMode(int mode);

  // Reads the option file into the fields, line by line in file order (what
  // lines before a failure set stays set); externalFiles are those of this file. ModraException "Cannot parse option
  // file, because it is not defined" without a file name; every other failure
  // as "Something went wrong while parsing Modra arguments: " and its text.
  void parseOptFile();

  const std::optional<std::string>& optFile() const { return optFile_; }
  // A session that made its own arguments points them at the option file of
  // its precompile step, in the session's private folder.
  void setOptFile(std::string optFile) { optFile_ = std::move(optFile); }
  // optFile without its extension ("" without an option file).
  std::string optAlias() const;
  const std::string& modraFile() const { return modraFile_; }
  const std::string& baseName() const { return modelName_; }
  const std::string& url() const { return url_; }
  int maxTries() const { return maxTries_; }
  int maxTime() const { return maxTime_; }
  int runMode() const { return runMode_; }
  const std::string& xlsDataFile() const { return xlsDataFile_; }
  const std::vector<std::string>& externalFiles() const { return externalFiles_; }
  // The messages and solution file that an option file names ("" when none);
  // the clean-up of a local run keeps such a file.
  const std::string& msgFile() const { return messageFile_; }
  const std::string& solFile() const { return solFile_; }
  const std::string& solAsciiFile() const { return solAsciiFile_; }
  const std::string& solCsvFile() const { return solCsvFile_; }
  bool isFileOut() const { return isFileOut_; }
  bool isSilent() const { return isSilent_; }
  bool isDisplayOpt() const { return isDisplayOpt_; }
  const std::string& solver() const { return solver_; }

 private:
  void applyLine(const std::string& line, int& xlsDataLines);

  std::optional<std::string> optFile_;
  std::string modraFile_;
  std::string modelName_;
  std::string url_;
  int maxTries_ = 10;
  int maxTime_ = 300;
  std::vector<std::string> externalFiles_;
  std::string xlsDataFile_;
  std::string messageFile_;
  std::string solFile_;
  std::string solAsciiFile_;
  std::string solCsvFile_;
  bool isFileOut_ = false;
  int runMode_ = MODRA_LOCAL;
  bool isSilent_ = false;
  bool isDisplayOpt_ = false;
  std::string solver_ = "highs";
};

namespace detail {
// The path without the part from the last "." of its file-name part on
// (a name without such a dot stays whole).
std::string pathWithoutExtension(const std::string& path);
}  // namespace detail

}  // namespace pyModra
