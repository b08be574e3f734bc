#pragma once
// The run arguments of a session: run mode, solver and the names of result
// files that an option file asks for. (Reading option files belongs to remote
// solving and is not part of the local client.)
#include <optional>
#include <string>

#include "pyModra/ModraDefs.h"

namespace pyModra {

class ModraArgs {
 public:
  // Records the option-file name without reading or creating the file.
  explicit ModraArgs(std::optional<std::string> optFile = std::nullopt);

  // ModraException "Wrong running mode " for any mode but the run modes.
  void setRunMode(int mode);

  int runMode() const { return runMode_; }
  const std::string& solver() const { return solver_; }
  // The messages and solution file that an option file names ("" when none);
  // the clean-up of a local run keeps such a file.
  const std::string& msgFile() const { return msgFile_; }
  const std::string& solFile() const { return solFile_; }
  const std::optional<std::string>& optFile() const { return optFile_; }
  // Silent mode: progress lines that open a step are left out.
  bool isSilent() const { return isSilent_; }

 private:
  std::optional<std::string> optFile_;
  int runMode_ = MODRA_LOCAL;
  std::string solver_ = "highs";
  std::string msgFile_;
  std::string solFile_;
  bool isSilent_ = false;
};

}  // namespace pyModra
