#pragma once
// The instance text of a remote job: the model's name, the job id, the
// options for the server's program and, embedded whole, every file that the
// server needs (the three files of the precompile run, the model's data text
// and the data files that the option file names).
//
// Writing side (the client's send):
//   ModraInstance inst;
//   std::string text = inst.modraInstanceStr(modelPath, args, options, dataText, jobId);
// Reading side (a server): unpacks the files into <folder>/<job id>/.
//   ModraInstance in;
//   in.writeModraInstance("/srv/jobs/", text);   // in.jobId(), in.options()
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pyModra {

class ModraArgs;

class ModraInstance {
 public:
  ModraInstance() = default;

  // The instance text. optList receives the options that point the server's
  // program at the embedded files, at its end. ModraException "IO error for
  // file <path> : <reason>" when a file to embed cannot be read, "The file
  // <path> cannot be decoded as UTF-8: ..." when its text is in another encoding.
  std::string modraInstanceStr(const std::string& modraFileName, std::shared_ptr<const ModraArgs> modraArgs,
                               std::vector<std::string>& optList, const std::string& dataString,
                               const std::string& jobId);

  // Reads an instance and writes each embedded file into the job's folder
  // <folder>/<job id>, which must exist and be a folder of its own (no link).
  // ModraException: "Path <folder> doesn't exist.", "Cant't read modraInstance
  // file - wrong file type!", a text that is no XML or holds a DOCTYPE, an
  // empty, "." or ".." job id or file name, "IO error for file <target>: <reason>"
  // (a link in the way included).
  void writeModraInstance(const std::string& folder, const std::string& instStr);

  const std::string& jobId() const { return jobId_; }
  const std::vector<std::string>& options() const { return optionsList_; }
  bool withPreComp() const { return withPreComp_; }
  const std::string& modelName() const { return modraName_; }

 private:
  void getExternalFiles();
  void storeFile(const std::string& name, std::string text);

  std::string modraFile_;
  std::string modraAlias_;
  std::vector<std::string> optionsList_;
  std::vector<std::string>* callerOptions_ = nullptr;
  std::string dataString_;
  std::vector<std::pair<std::string, std::string>> modraFileList_;
  std::string jobId_;
  std::string modraName_;
  std::shared_ptr<const ModraArgs> args_;
  bool withPreComp_ = false;
};

}  // namespace pyModra
