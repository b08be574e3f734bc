#include "modra/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "base/paths.h"
#include "modra/arcSets.h"
#include "modra/cbcRunner.h"
#include "modra/commandLine.h"
#include "modra/dataText.h"
#include "modra/directives.h"
#include "modra/glpkTranslation.h"
#include "modra/resultFiles.h"
#include "modra/shutdown.h"
#include "modra/solutionBuilder.h"
#include "modra/solver.h"
#include "modra/watchdog.h"

#ifndef CARVANTA_CBC_PROGRAM
#define CARVANTA_CBC_PROGRAM "/usr/bin/cbc"
#endif
#ifndef CARVANTA_MODRA_VERSION
#define CARVANTA_MODRA_VERSION "0"
#endif

namespace modra {

namespace fs = std::filesystem;

namespace {

// The program's own temporary folder with the translated data, the MPS file and
// the solver's solution; removed when the run ends.
class RunFolder {
 public:
  RunFolder() : path_(base::makeTempDir("modra_run_")) { shutdown::setRunFolder(path_); }
  ~RunFolder() {
    // A stop while the folder goes still finds it to remove.
    std::error_code ec;
    fs::remove_all(path_, ec);
    shutdown::forget();
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path data() const { return path_ / "data.dat"; }

 private:
  fs::path path_;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A folder opens as a stream that reads nothing.
  if (!in || fs::is_directory(path)) throw std::runtime_error("cannot be read");
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string secondsText(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

std::string withoutExtension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

class Run {
 public:
  Run(const CommandLine& line, ProgramIo io)
      : line_(line),
        io_(io),
        modelName_(line.baseName ? *line.baseName + ".modra" : fs::path(line.modelFile).filename().string()),
        modelStem_(line.baseName ? *line.baseName : fs::path(line.modelFile).stem().string()),
        messages_(line.warnings),
        started_(std::chrono::steady_clock::now()) {}

  // The precompile step of a remote job: the model as the precompiled model,
  // an external-data file and the option file that tells the client the
  // model, its solver, its messages file and that it takes a data file.
  int precompile() {
    progress("MODRA: precompiling model " + line_.modelFile);
    std::string modelText;
    try {
      modelText = readText(line_.modelFile);
    } catch (const std::runtime_error&) {
      messages_.push_back(errorMessage("model", modelName_, "the model file " + line_.modelFile + " cannot be read"));
      return finish(nullptr);
    }
    if (line_.modules != "precomp") {
      messages_.push_back(warningMessage("command line", "", "modules '" + line_.modules + "' ignored; precomp used"));
    }
    const auto field = [](const std::string& key, const std::string& what, const std::string& value) {
      return key + ";" + what + ";;;;;;;;1;\"" + value + "\"\n";
    };
    std::string options = "# options of the precompile step of " + modelName_ + "\n";
    options += field("I", "model file", line_.modelFile);
    options += field("SOLVER", "solver", line_.solver);
    // The messages file of the model, named after it (no value: the default name).
    options += "MMSG;messages file;;;;;;;;0\n";
    options += field("DATA", "data file", ":");
    try {
      writeResultFile(*line_.preOut, modelText);
      writeResultFile(*line_.externOut, "# external data of " + modelName_ + "\n");
      writeResultFile(*line_.optOut, options);
    } catch (const std::exception& e) {
      io_.err << "modra: " << e.what() << '\n';
      return 1;
    }
    return finish(nullptr);
  }

  int execute() {
    progress("MODRA: model " + line_.modelFile);
    for (const auto* file : {&line_.optIn, &line_.externIn}) {
      if (*file && !fs::is_regular_file(**file))
        messages_.push_back(errorMessage("command line", **file, "the file " + **file + " cannot be read"));
    }
    std::string modelText;
    try {
      modelText = readText(line_.modelFile);
    } catch (const std::runtime_error&) {
      messages_.push_back(errorMessage("model", modelName_, "the model file " + line_.modelFile + " cannot be read"));
      return finish(nullptr);
    }
    Directives directives = readDirectives(modelText, modelName_, messages_);
    std::optional<std::string> dataText = readData();
    if (hasErrors(messages_)) return finish(nullptr);

    TranslatedData data;
    std::set<std::string> arcSetNames;
    for (const ArcSets& arcSets : directives.arcSets) arcSetNames.insert(arcSets.arcs);
    if (dataText && !dataText->empty()) {
      try {
        data = translateDataText(*dataText, arcSetNames);
      } catch (const DataTextError& e) {
        messages_.push_back(errorMessage("data", dataName_ + ":" + std::to_string(e.line()), e.what()));
        return finish(nullptr);
      }
    }
    addArcSets(directives, data, messages_);
    if (hasErrors(messages_)) return finish(nullptr);
    RunFolder folder;
    TranslationInput input{line_.modelFile, std::nullopt, dataName_};
    if (!data.mathProg.empty()) {
      writeResultFile(folder.data(), data.mathProg);
      input.dataPath = folder.data().string();
    }
    Translation translation;
    {
      std::optional<Watchdog> watchdog;
      if (line_.settings.timeLimit) watchdog.emplace(translationLimit(), [this] { stopTranslation(); });
      translation = translateModel(
          input, [this](std::string_view l) { progress(l); },
          [this](const std::string& reason) { translatorFault(reason); });
    }
    messages_.insert(messages_.end(), translation.messages.begin(), translation.messages.end());
    if (!translation.problem || hasErrors(messages_)) return finish(nullptr);
    Problem& problem = *translation.problem;

    DirectiveChoice choice = applyDirectives(directives, data.scalars, messages_);
    if (choice.maximize) problem.maximize = *choice.maximize;
    makeInteger(choice.integer, problem);
    progress("MODRA: " + std::to_string(problem.columns.size()) + " variables, " + std::to_string(problem.rows.size()) +
             " constraints" + (choice.relax ? " (relaxed)" : ""));

    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (line_.settings.timeLimit) deadline = started_ + limit();
    SolverSettings settings = line_.settings;
    settings.cutsOff = choice.cutsOff;
    SolveSetup setup{CARVANTA_CBC_PROGRAM,
                     folder.path(),
                     choice.relax,
                     settings,
                     [this](std::string_view l) { progress(l); },
                     [](pid_t pid) { shutdown::setSolverChild(pid); },
                     deadline,
                     directives.primalSimplex};
    SolveResult result = solveProblem(problem, setup, messages_);
    shutdown::setSolverChild(0);
    if (hasErrors(messages_)) return finish(nullptr);
    progress("MODRA: " + result.solverMsg);
    SolutionFile solution = buildSolutionFile(problem, result, {modelName_, choice.relax, directives.display});
    return finish(&solution);
  }

 private:
  void progress(std::string_view line) { io_.out << line << '\n' << std::flush; }

  // The data text from standard input or from the aliased data file.
  std::optional<std::string> readData() {
    if (line_.dataStdinName) {
      std::string name = *line_.dataStdinName;
      // After each replacement the search goes on behind the model's name, which may hold "{}" itself.
      for (auto at = name.find("{}"); at != std::string::npos; at = name.find("{}", at + modelStem_.size()))
        name.replace(at, 2, modelStem_);
      dataName_ = fs::path(name).filename().string();
      return std::string(std::istreambuf_iterator<char>(io_.in), std::istreambuf_iterator<char>());
    }
    const std::string wanted = withoutExtension(line_.modelFile) + ".mdat";
    for (const auto& [alias, file] : line_.fileAliases) {
      if (alias != wanted && fs::path(alias).filename() != fs::path(wanted).filename()) {
        messages_.push_back(warningMessage("command line", "", "file alias " + alias + " is not used by the model"));
        continue;
      }
      dataName_ = fs::path(alias).filename().string();
      try {
        return readText(file);
      } catch (const std::runtime_error&) {
        messages_.push_back(errorMessage("data", dataName_, "the data file " + file + " cannot be read"));
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // The time limit covers the whole run, from the program's start: the translation, the solver
  // (which gets what is left) and the reading of its solution.
  std::chrono::milliseconds limit() const {
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(*line_.settings.timeLimit * 1000)));
  }

  // The translation may take the time limit and the solver's grace on top; GLPK cannot be stopped
  // from inside, so past that the program ends.
  std::chrono::milliseconds translationLimit() const {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    return std::max(std::chrono::milliseconds(0), limit() + graceFor(limit()) - spent);
  }

  // On the watchdog's thread while GLPK still translates: the messages file says why, the run folder
  // goes, and the program ends as after any other error of the model (exit code 0).
  [[noreturn]] void stopTranslation() {
    std::vector<Message> messages = messages_;
    messages.push_back(errorMessage("model", modelName_,
                                    "the translation of the model ran past the time limit of " +
                                        secondsText(*line_.settings.timeLimit) + " s and was stopped"));
    try {
      writeResultFile(line_.messagesFile, messagesFileText(messages));
    } catch (...) {  // the end matters more than the file
    }
    shutdown::endRun(0);
  }

  // GLPK met a fault of its own and cannot go on: the program fails as after any fault of its
  // own, with the reason on standard error, and leaves no run folder.
  [[noreturn]] void translatorFault(const std::string& reason) {
    io_.err << "modra: the translation of the model failed: " << reason << '\n' << std::flush;
    shutdown::endRun(1);
  }

  std::string messagesFileText(const std::vector<Message>& messages) const {
    const bool errors = hasErrors(messages);
    bool warnings = false;
    for (const Message& m : messages)
      if (m.type == "warning") warnings = true;
    MessagesFile file;
    file.instanceName = modelName_;
    file.generalStatus = errors ? "error" : warnings ? "warning" : "normal";
    file.message = errors     ? "Modra finished with errors"
                   : warnings ? "Modra finished with warnings"
                              : "Modra finished normally";
    file.version = std::string("modra ") + CARVANTA_MODRA_VERSION + " (" + translatorVersion() + ", CBC)";
    file.messages = messages;
    return messagesText(file);
  }

  int finish(const SolutionFile* solution) {
    try {
      if (solution) writeResultFile(line_.solutionFile, solutionText(*solution));
      writeResultFile(line_.messagesFile, messagesFileText(messages_));
    } catch (const std::exception& e) {
      io_.err << "modra: " << e.what() << '\n';
      return 1;
    }
    for (const Message& m : messages_)
      progress("MODRA: " + m.type + (m.location.empty() ? "" : " at " + m.location) + ": " + m.description);
    return 0;
  }

  const CommandLine& line_;
  ProgramIo io_;
  std::string modelName_, modelStem_;
  std::string dataName_;
  std::vector<Message> messages_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

int runModra(const std::vector<std::string>& args, ProgramIo io) {
  CommandLine line;
  try {
    line = parseCommandLine(args);
  } catch (const UsageError& e) {
    io.err << "modra: " << e.what() << "\nUse modra -h for help.\n";
    return 2;
  }
  if (line.help) {
    io.out << helpText();
    return 0;
  }
  try {
    if (line.precompile()) return Run(line, io).precompile();
    return Run(line, io).execute();
  } catch (const std::exception& e) {
    io.err << "modra: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace modra
