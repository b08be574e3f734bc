/*
 * Runs a model file through the modelling program as a child process and makes the solution
 * reachable by element name. Setters gather sets, parameters and options; solve hands over to the
 * remote part or calls solveLocal, which names the files, renders the data, runs the program,
 * reads messages and solution and files the elements under their names. cleanUp follows a run that
 * succeeds, while a run that throws leaves its files to the next solve or the destructor. Results
 * stay in status_, solutions_, solReport_ and modelAttrs_, from which the getters and save methods
 * read.
 */
#include "pyModra/Modra.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>

#include "base/errors.h"
#include "base/paths.h"
#include "pyModra/ModraTools.h"
#include "pyModra/ModraXlsData.h"
#include "pyModra/dataText.h"
#include "pyModra/modraProgram.h"
#include "pyModra/resultFile.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

const char* const kNoSolution = "No Solution found so far";

// The part of the last path component from its last "." on is the extension
// (a name made of dots and one more part, like ".modra", has none).
std::string withoutExtension(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = path.rfind('.');
  // A dot in a folder name does not count: "a.b/model" comes back whole.
  if (dot == std::string::npos || dot < nameStart) return path;
  // In ".modra" the first character that is no dot stands at 1, behind the last dot at 0, so the
  // name stays whole. In "x.modra" it stands at 0, before the dot at 1, and "x" is left.
  if (path.find_first_not_of('.', nameStart) >= dot) return path;
  return path.substr(0, dot);
}

std::string fileName(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Eight characters out of 37 give about 3.5e12 names. Each thread seeds its own generator once, so
// no lock is needed.
std::string randomName() {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name;
  for (int i = 0; i < 8; ++i) name += kChars[generator() % kChars.size()];
  return name;
}

// A missing file is no error, but the removal itself throws when the file cannot be deleted, and
// that reaches the caller of cleanUp.
void removeFileIfPresent(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path);
}

}  // namespace

Modra::Modra(const std::string& model, std::shared_ptr<ModraArgs> modraArgs) : modraFile_(model) {
  std::error_code ec;
  // The error-code form returns false when the path cannot be examined, so that case is reported
  // as a missing file too.
  if (!std::filesystem::exists(model, ec)) throw ModraException("MODRA file " + model + " does not exist.");
  baseName_ = withoutExtension(model);
  modraBinName_ = modraBinary();
  if (modraArgs) {
    // The argument is empty after this move, so the lines below read the member. Run mode and
    // solver come from the given arguments; without them the else branch makes its own in PYMODRA
    // mode under a random alias.
    modraArgs_ = std::move(modraArgs);
    runMode_ = modraArgs_->runMode();
    solver_ = modraArgs_->solver();
  } else {
    preCompAlias_ = "modra__" + randomName() + "__";
    modraArgs_ = std::make_shared<ModraArgs>(preCompAlias_ + ".optmodra");
    modraArgs_->setRunMode(PYMODRA);
  }
  outputLeadString_ = fileName(baseName_) + "> ";
}

// Runs the full cleanUp for the local and the remote solve and retrieve modes, which returns at
// once if solve has already cleaned up. Nothing may escape a destructor, or the program would
// terminate, hence the outer catch and the error-code form of remove_all inside it.
Modra::~Modra() {
  try {
    switch (runMode_) {
      case MODRA_LOCAL:
      case MODRA_REMOTE_SOLVE:
      case MODRA_REMOTE_RETRIEVE: cleanUp(); break;
      default:
        // The session's own processes and private folders go, but a remote job
        // stays on its server: a dump of this session may take it over.
        stopProcessTree(modraBinHandler_.get());
        cleanUpLocal();
    }
  } catch (...) {
    // A clean-up that failed half-way still leaves no private folder behind.
    for (const auto* dir : {&tmpDir_, &preCompDir_}) {
      if (*dir) {
        std::error_code ec;
        std::filesystem::remove_all(**dir, ec);
      }
    }
  }
}

// --- properties ---------------------------------------------------------------

ModraMessages::MessageList Modra::modraMessages() const {
  return status_ ? status_->modraMessageList() : ModraMessages::MessageList{};
}

// The test uses the announced count, so the list returned can be shorter than that count, or even
// empty.
const std::vector<std::shared_ptr<ModraSolution>>& Modra::solutionPool() const {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) throw ModraException(kNoSolution);
  return solutions_->solutions();
}

std::shared_ptr<ModraSolution> Modra::solution() const {
  // A file may announce solutions that it does not hold.
  if (!solutions_ || solutions_->nrOfSolutions() <= 0 || solutions_->solutions().empty())
    throw ModraException(kNoSolution);
  return solutions_->solution();
}

// Guards the getters below against a session without solutions_. solveLocal creates that object
// before the program starts, so after a failed run the getters answer from an object that has read
// no solution instead of throwing msg.
const ModraSolutions& Modra::solutionInfo(const char* msg) const {
  if (!solutions_) throw ModraException(msg);
  return *solutions_;
}

std::int64_t Modra::nrOfVariables() const { return solutionInfo("The model isn't generated yet.").nrOfVariables(); }
std::int64_t Modra::nrOfConstraints() const { return solutionInfo("The model isn't generated yet.").nrOfConstraints(); }
std::string Modra::objectiveName() const { return solutionInfo(kNoSolution).objectiveName(); }
std::string Modra::objectiveSense() const { return solutionInfo(kNoSolution).objectiveSense(); }
std::int64_t Modra::nrOfSolutions() const { return solutionInfo(kNoSolution).nrOfSolutions(); }
std::string Modra::solver() const {
  return solutionInfo("Since the model isn't solved the solver is not known.").solver();
}
std::string Modra::solverMessage() const {
  return solutionInfo("Since the model isn't solved the solver message is not known.").solverMessage();
}
std::string Modra::varDisplayOptions() const {
  return solutionInfo("Since the model isn't solved this option isn't known.").varDisplayOptions();
}
std::string Modra::conDisplayOptions() const {
  return solutionInfo("Since the model isn't solved this option isn't known.").conDisplayOptions();
}

int Modra::modraStatus() const { return status_ ? status_->modraStatus() : MODRA_UNKNOWN; }

std::string Modra::modraStatusText() const {
  // A known state of the remote job goes before the status from the message file.
  if (remoteMode_ && remoteStatus_ != MODRA_UNKNOWN) return MODRA_STATUS_TXT.at(remoteStatus_);
  return MODRA_STATUS_TXT.at(modraStatus());
}

// Judged by the number of solutions alone: a session not yet solved and a run that found nothing
// both give SOLVER_FAILED.
int Modra::solverStatus() const { return solutions_ && solutions_->nrOfSolutions() > 0 ? SOLVER_OK : SOLVER_FAILED; }

std::string Modra::solverStatusText() const { return solverStatus() == SOLVER_OK ? "SOLVER_OK" : "SOLVER_FAILED"; }

// --- set-up -------------------------------------------------------------------

void Modra::setDataFile(std::optional<std::string> dataFile) {
  modraDataFile_ = std::move(dataFile);
  // With the flag down, cleanUp leaves the caller's file alone. In PYMODRA mode solveLocal
  // replaces the name by one in its temporary folder and raises the flag again.
  dataFileNamedByRun_ = false;
}

void Modra::setXlsDataFile(const std::string& xlsDataFile) {
  auto data = std::make_shared<ModraXlsData>(xlsDataFile, modraArgs_);
  xlsData_ = data;
  xlsDataFile_ = xlsDataFile;
  // This flag makes solveLocal write the solution back to the workbook, and lets cleanUp remove a
  // data file that the run named outside PYMODRA mode as well.
  isXlsData_ = true;
  auto [sets, parameters] = data->readXlsData();
  if (!sets.empty()) setSets(sets);
  if (!parameters.empty()) setParameters(parameters);
}

void Modra::setOutput(bool ok, std::optional<std::string> lStr) {
  printOutput_ = ok;
  if (lStr) outputLeadString_ = std::move(*lStr);
}

// The set goes two ways: setList_ feeds the data text for the program, and the model attribute
// serves look-ups by name. An empty set is refused here, before any run.
void Modra::setSet(const ModraSetPtr& set) {
  if (!set) throw ModraException("None is not a MODRA set ");
  if (set->valueList().empty()) throw ModraException("set " + set->name() + " contains no elements ");
  setList_.push_back(set);
  setModelAttr(set->name(), set);
}

// Works like setSet with parameterList_; a parameter must have its values before it is handed
// over.
void Modra::setParameter(const ModraParameterPtr& param) {
  if (!param) throw ModraException("Modra.setParameter: None is not a MODRA parameter ");
  if (!param->hasValues()) throw ModraException("parameter " + param->name() + " contains no elements ");
  parameterList_.push_back(param);
  setModelAttr(param->name(), param);
}

int Modra::setOption(const std::string& option) {
  if (modraServerRunning_) {
    // A connected job keeps the options it was registered with.
    std::cout << "Option <" << option << "> is ignored, because problem has been connected with a MODRAServer before."
              << std::endl;
    return -1;
  }
  int pos = 0;
  // A new option goes one above the highest position in use, not at the count. With 0, 1 and 2 set
  // and 1 deleted, the next is 3; the count would give 2, which is taken. An empty list starts at
  // 0.
  for (const auto& entry : optionsList_) pos = std::max(pos, entry.first + 1);
  optionsList_.emplace_back(pos, option);
  return pos;
}

void Modra::setOptionsList(OptionList optionList) {
  if (modraServerRunning_) {
    std::cout << "Options are ignored, because problem has been connected with a MODRAServer before." << std::endl;
    return;
  }
  optionsList_ = std::move(optionList);
}

// The remaining options keep their positions, so numbers that setOption returned earlier still
// name the same options.
void Modra::delOption(int pos) {
  const auto it =
      std::find_if(optionsList_.begin(), optionsList_.end(), [pos](const auto& e) { return e.first == pos; });
  if (it == optionsList_.end()) throw ModraException(std::to_string(pos) + " is not a valid MODRA option ");
  optionsList_.erase(it);
}

// --- solving --------------------------------------------------------------------

void Modra::solve() {
  if (remoteMode_) {
    solveRemote();
    cleanUp();
    return;
  }
  // What a failed earlier run left behind goes first.
  if (tmpDir_) cleanUp();
  // cleanUp returns at once while this flag is up, so it must fall before the run or the new files
  // would stay. If solveLocal throws, the flag stays down and the clean-up is still owed.
  isCleaned_ = false;
  solveLocal();
  cleanUp();
}

// Turns a ModraException into a line on stderr; exceptions of other types still reach the caller.
// Use solve where the failure must be noticed.
void Modra::run() {
  try {
    solve();
  } catch (const ModraException& e) {
    std::cerr << e.msg() << std::endl;
  }
}

void Modra::solveLocal() {
  std::string prefix;
  // PYMODRA runs work in a fresh temporary folder, so parallel runs of one model do not share
  // files: "/m/Wlp.modra" gives the prefix "<folder>/Wlp" and from it Wlp.mdat, Wlp.mmsg and
  // Wlp.msol. In the other modes the prefix is "/m/Wlp", next to the model.
  if (modraArgs_->runMode() == PYMODRA) {
    tmpDir_ = base::makeTempDir("modra_").string();
    prefix = (std::filesystem::path(*tmpDir_) / fileName(baseName_)).string();
    modraDataFile_ = prefix + ".mdat";
    dataFileNamedByRun_ = true;
  } else {
    prefix = baseName_;
    // A data file that the caller named is kept. On a second run the name given here by the first
    // is found again, with its flag still up, so it goes on counting as the run's own.
    if (!modraDataFile_ || modraDataFile_->empty()) {
      modraDataFile_ = prefix + ".mdat";
      dataFileNamedByRun_ = true;
    }
  }
  modraMsgFile_ = prefix + ".mmsg";
  modraSolFile_ = prefix + ".msol";
  // Renders the data anew for each run, so sets and parameters added since the last one are
  // included. It must come before modraDataArgs, which sends this text.
  modraDataElements();
  // New message and solution objects replace those of the run before, even if this run fails
  // later.
  status_ = std::make_shared<ModraMessages>(modraMsgFile_);
  solutions_ = std::make_shared<ModraSolutions>(modraSolFile_);
  // The report of the run before goes with its solutions: a run that fails
  // from here on leaves no report of a solution the session no longer holds.
  solReport_.reset();

  std::vector<std::string> cmd = {modraBinName_};
  if (modraArgs_->runMode() == PYMODRA) {
    cmd.insert(cmd.end(), {modraFile_, "-solution", *modraSolFile_});
  } else {
    cmd.push_back("-solution");
  }
  // The arguments go to the program without a shell, so an option such as "-a b" has to be split
  // here into two words.
  for (const auto& [pos, option] : optionsList_) {
    for (std::string& word : text::splitAtSpace(option)) cmd.push_back(std::move(word));
  }
  cmd.insert(cmd.end(), {"-mmsg", *modraMsgFile_});
  auto [dataArgs, input] = modraDataArgs();
  cmd.insert(cmd.end(), dataArgs.begin(), dataArgs.end());

  // Throws on a bad exit code or a failed status, so the solution file below is read after
  // successful runs alone.
  runModra(cmd, input);
  solutions_->readSolution();
  // The models go by the first solution: one whose own lines rule out a value
  // it gives (a NaN, a negative flow, a binary at 0.7) is a broken answer.
  if (solutions_->nrOfSolutions() > 0 && !solutions_->solutions().empty()) {
    if (const auto& misfit = solutions_->solutions().front()->misfit()) throw base::StatusError(*misfit, 500);
  }
  solReport_ = std::make_shared<ModraSolutionReport>(solutions_);
  // Constraints are filed before variables: where both use one name, the variable replaces the
  // constraint. Both calls do nothing when no solution was found.
  conByName();
  varByName();
  // Looks the elements up by name and therefore has to follow the two calls that file them.
  writeSolToXls();
}

void Modra::writeSolToXls() {
  if (!isXlsData_ || !solutions_ || solutions_->nrOfSolutions() <= 0) return;
  if (!xlsData_) {
    auto data = std::make_shared<ModraXlsData>(xlsDataFile_, modraArgs_);
    // The index combinations that place the values are made when the data are read.
    data->readXlsData();
    xlsData_ = data;
  }
  if (!modraArgs_->isSilent()) {
    std::cout << "MODRA: Writing solution to Excel file <" << xlsData_->xlsFile().value_or("") << ">" << std::endl;
  }
  try {
    const auto& elements = xlsData_->solutionElements();
    for (std::size_t idx = 0; idx < elements.size(); ++idx) {
      SolElemData element;
      // Entries of the type "info" need no element of the model and are passed on with an empty
      // one. For the others the name must lead to a variable or constraint; a set or parameter of
      // that name ends in the throw below.
      if (elements[idx].outType != "info") {
        const ModelAttr& attr = modelAttr(elements[idx].name);
        if (const auto* family = std::get_if<std::shared_ptr<ElementFamily>>(&attr)) {
          element = *family;
        } else if (const auto* single = std::get_if<std::shared_ptr<ModraSolElement>>(&attr)) {
          element = *single;
        } else {
          throw std::out_of_range(elements[idx].name + " is no variable or constraint of the model");
        }
      }
      xlsData_->writeSolElemToXls(element, idx, *solutions_);
    }
  } catch (const std::exception& e) {
    // What was written before the failure is kept in the file.
    const std::string message = dynamic_cast<const ModraException*>(&e) != nullptr
                                    ? static_cast<const ModraException&>(e).msg()
                                    : std::string(e.what());
    try {
      // Saving comes before the throw, and if it fails too, the message joins both causes so that
      // the first one is not lost.
      xlsData_->saveWorkbook();
    } catch (const ModraException& saveFailure) {
      throw ModraException(message + "; nor could the elements before it be saved: " + saveFailure.msg());
    }
    // Whatever type came in, such as NotFound from modelAttr, leaves as a ModraException, which
    // run also catches.
    throw ModraException(message);
  }
  xlsData_->saveWorkbook();
}

void Modra::modraDataElements() { modraDataStr_ = modraDataText(setList_, parameterList_); }

// Decides how the data reach the program and returns the extra arguments with the text for its
// standard input. Without data both are empty. A program that reads data from standard input gets
// the text there; for another the file is written, and the second value is empty. In debug mode
// the file is written in either case, so that it can be looked at, and the flag saves a second
// writing.
std::pair<std::vector<std::string>, std::string> Modra::modraDataArgs() {
  if (modraDataStr_.empty()) return {{}, ""};
  bool written = false;
  if (debug_) {
    writeModraDataFile();
    written = true;
  }
  const bool ownFolder = modraArgs_->runMode() == PYMODRA;
  if (supportsDataStdin(modraBinName_)) {
    return {{"-data-stdin", ownFolder ? "{}.mdat" : *modraDataFile_}, modraDataStr_};
  }
  if (!written) writeModraDataFile();
  // The alias leads from the data file name next to the model to the real file in the temporary
  // folder.
  if (ownFolder) return {{"-filealias", baseName_ + ".mdat=" + *modraDataFile_}, ""};
  return {{}, ""};
}

void Modra::writeModraDataFile() {
  if (!resultFile::writeText(*modraDataFile_, modraDataStr_)) {
    throw ModraException("IO error for modraDateFile " + *modraDataFile_ + ": " + std::strerror(errno));
  }
}

void Modra::runModra(const std::vector<std::string>& cmdList, const std::string& inputData) {
  // Standard output is piped just when it is to be printed and discarded otherwise. The error
  // stream is piped in both cases, since its text becomes the message of the exception. Without
  // input data the child shares the standard input of this process.
  auto child = std::make_shared<base::ChildProcess>(base::SpawnOptions{
      .argv = cmdList,
      .stdinMode = inputData.empty() ? base::StreamMode::inherit : base::StreamMode::pipe,
      .stdoutMode = printOutput_ ? base::StreamMode::pipe : base::StreamMode::null,
      .stderrMode = base::StreamMode::pipe,
      .environment = std::nullopt,
  });
  // Stored before the exchange starts, so that cleanUp and the destructor can reach the process if
  // something throws.
  modraBinHandler_ = child;
  try {
    std::function<void(std::string_view)> relay;
    if (printOutput_) relay = [this](std::string_view line) { handleOutput(line); };
    const base::ChildProcess::Output output = child->communicate(inputData, relay);
    const int code = child->wait();
    if (code != 0) {
      // The program's own error text is the message; if it is blank, the exit code stands in, as
      // in "modra terminated with exit code 3".
      throw ModraException(text::trim(output.err).empty() ? "modra terminated with exit code " + std::to_string(code)
                                                          : output.err);
    }
  } catch (...) {
    // Reached by a bad exit code as well as by an exception from the relay, for example on invalid
    // UTF-8. The whole tree is stopped, so that processes started by the program do not live on.
    stopProcessTree(child.get());
    throw;
  }
  // An exit code of 0 does not yet mean success: the message file can still report errors, and
  // these are attached to the exception.
  status_->readModraMessages();
  if (status_->modraStatus() == MODRA_FAILED) {
    throw ModraException("Modra finished with errors", status_->modraMessageList());
  }
}

void Modra::handleOutput(std::string_view oStr) {
  // Checked before the print switch, so a notice from a save method with an invalid file name
  // throws even when output is off.
  if (!text::isValidUtf8(oStr)) throw base::StatusError("an output line of the program is not valid UTF-8", 500);
  if (oStr.empty() || !printOutput_) return;
  ++flushCounter_;
  std::cout << outputLeadString_ << text::trim(oStr) << '\n';
  // '\n' does not flush by itself. The counter passes 10 at the eleventh line, which flushes and
  // starts again from 0.
  if (flushCounter_ > 10) {
    std::cout.flush();
    flushCounter_ = 0;
  }
}

// Can be called repeatedly: after a completed pass it returns at once until solve lowers the flag.
// In debug mode it waits for Enter first, while the files of the run are still there to look at.
void Modra::cleanUp() {
  if (isCleaned_) return;
  if (debug_) {
    std::cout << "Hit Enter to exit" << std::endl;
    std::string line;
    std::getline(std::cin, line);
  }
  if (remoteMode_) {
    cleanUpRemote();
    // A failed remote call inside may have done the rest already.
    if (isCleaned_) return;
  } else {
    // The processes stop before their files go, or they could write them again.
    stopProcessTree(modraBinHandler_.get());
  }
  // Of the data files, one named by the caller stays, and so does one that a run outside PYMODRA
  // mode put next to the model, unless the data came from Excel.
  if (modraDataFile_ && !remoteMode_ && (modraArgs_->runMode() == PYMODRA || isXlsData_) && dataFileNamedByRun_) {
    removeFileIfPresent(*modraDataFile_);
  }
  // Message and solution files stay when the arguments ask for them by name.
  if (modraMsgFile_ && modraArgs_->msgFile().empty()) removeFileIfPresent(*modraMsgFile_);
  if (modraSolFile_ && modraArgs_->solFile().empty()) removeFileIfPresent(*modraSolFile_);
  cleanUpLocal();
  // Set last: if a removal above throws, the flag stays down and a later call tries again.
  isCleaned_ = true;
}

void Modra::cleanUpLocal() {
  for (auto* dir : {&tmpDir_, &preCompDir_}) {
    if (!*dir) continue;
    std::error_code ec;
    std::filesystem::remove_all(**dir, ec);
    // The folder is forgotten even if its removal failed, so a second call has nothing to do and
    // solve sees no leftover run.
    dir->reset();
  }
}

// --- solution elements ------------------------------------------------------------

const std::vector<std::string_view>& Modra::reservedNames() {
  static const std::vector<std::string_view> names = {"dump",
                                                      "load",
                                                      "modelName",
                                                      "problem",
                                                      "refreshTime",
                                                      "modraMessages",
                                                      "solutionPool",
                                                      "solution",
                                                      "nrOfVariables",
                                                      "nrOfConstraints",
                                                      "objectiveName",
                                                      "objectiveSense",
                                                      "nrOfSolutions",
                                                      "solver",
                                                      "solverMessage",
                                                      "varDisplayOptions",
                                                      "conDisplayOptions",
                                                      "modraStatus",
                                                      "modraStatusText",
                                                      "solverStatus",
                                                      "solverStatusText",
                                                      "jobId",
                                                      "isDebug",
                                                      "setDataFile",
                                                      "setXlsDataFile",
                                                      "setRunMode",
                                                      "setOutput",
                                                      "setRefreshTime",
                                                      "setSet",
                                                      "setSets",
                                                      "setParameter",
                                                      "setParameters",
                                                      "setOption",
                                                      "setOptionsList",
                                                      "delOption",
                                                      "delOptions",
                                                      "setMaxServerQueuingTime",
                                                      "maxServerQueuingTime",
                                                      "setMaxServerTries",
                                                      "maxServerTries",
                                                      "debug",
                                                      "getVarByName",
                                                      "getConByName",
                                                      "varByName",
                                                      "conByName",
                                                      "solve",
                                                      "run",
                                                      "connect",
                                                      "disconnect",
                                                      "send",
                                                      "knock",
                                                      "retrieve",
                                                      "cancel",
                                                      "saveSolution",
                                                      "saveSolutionAscii",
                                                      "saveSolutionCsv",
                                                      "solutionReport",
                                                      "saveModraMessageFile"};
  return names;
}

void Modra::setModelAttr(const std::string& name, ModelAttr value) {
  const auto& reserved = reservedNames();
  // An element named like a member of the session, say a variable "solver", is skipped silently.
  // It can still be read through getVarByName or getConByName. For other names the latest value
  // replaces the earlier one.
  if (std::find(reserved.begin(), reserved.end(), name) != reserved.end()) return;
  modelAttrs_[name] = std::move(value);
}

const ModelAttr& Modra::modelAttr(const std::string& name) const {
  const auto it = modelAttrs_.find(name);
  if (it == modelAttrs_.end()) throw NotFound("the solution has no element " + name);
  return it->second;
}

std::shared_ptr<ElementFamily> Modra::family(const std::string& name) const {
  // modelAttr throws for an unknown name; the throw below is for a name held as something else,
  // such as a set, a parameter or an element without index.
  if (const auto* f = std::get_if<std::shared_ptr<ElementFamily>>(&modelAttr(name))) return *f;
  throw NotFound("the solution has no indexed element " + name);
}

std::shared_ptr<ModraSolElement> Modra::element(const std::string& name) const {
  if (const auto* e = std::get_if<std::shared_ptr<ModraSolElement>>(&modelAttr(name))) return *e;
  throw NotFound("the solution has no element " + name + " without index");
}

std::shared_ptr<ModraSolution> Modra::solByNr(std::int64_t solNr) const {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) throw ModraException(kNoSolution);
  // The count is the one the file announces; the list holds the solutions it held.
  if (solNr < 0 || solNr >= solutions_->nrOfSolutions() ||
      static_cast<std::size_t>(solNr) >= solutions_->solutions().size()) {
    throw ModraException("Solution with number: " + std::to_string(solNr) + " doesn't exist.");
  }
  return solutions_->solutions()[static_cast<std::size_t>(solNr)];
}

// Compares with the announced count. Without solutions the count is 0 and the highest allowed
// number is -1, so each number is refused. solByNr also compares with the list: if 3 solutions are
// announced and 2 are held, number 2 passes here and fails there.
void Modra::checkSolutionNumber(std::int64_t solNr) const {
  const std::int64_t count = solutions_ ? solutions_->nrOfSolutions() : 0;
  if (solNr < 0 || solNr > count - 1) {
    throw ModraException("Solution with index " + std::to_string(solNr) + " doesn't exist.");
  }
}

// Files the variables of the given solution under their names, so that family and element answer
// for that solution from then on. Without a solution it returns quietly, which lets solveLocal
// finish when the solver found none.
void Modra::varByName(std::int64_t solNr) {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) return;
  checkSolutionNumber(solNr);
  elementByName(solByNr(solNr)->variables());
}

void Modra::conByName(std::int64_t solNr) {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) return;
  checkSolutionNumber(solNr);
  elementByName(solByNr(solNr)->constraints());
}

// Reads straight from the chosen solution and leaves the elements filed by varByName as they are.
ElementOrList Modra::getVarByName(const std::string& name, std::int64_t solNr) const {
  checkSolutionNumber(solNr);
  return getElementByName(name, solByNr(solNr)->variables());
}

ElementOrList Modra::getConByName(const std::string& name, std::int64_t solNr) const {
  checkSolutionNumber(solNr);
  return getElementByName(name, solByNr(solNr)->constraints());
}

// Collects the elements whose name before "[" equals name, in solution order: "x" finds x[1] and
// x[2], but not xy[1]. Should a name occur both with and without index, the last match decides
// which kind is returned.
ElementOrList Modra::getElementByName(const std::string& name, const ElementList& solObj) const {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) throw ModraException(kNoSolution);
  ElementList family;
  std::shared_ptr<ModraSolElement> single;
  bool lastWasFamily = false;
  bool found = false;
  for (const auto& e : solObj) {
    const std::size_t bracket = e->name().find('[');
    if (bracket != std::string::npos) {
      if (e->name().compare(0, bracket, name) == 0 && bracket == name.size()) {
        family.push_back(e);
        lastWasFamily = found = true;
      }
    } else if (e->name() == name) {
      single = e;
      lastWasFamily = false;
      found = true;
    }
  }
  if (!found) throw ModraException(name + " does not exist.");
  if (lastWasFamily) return family;
  return single;
}

// Groups the indexed elements by the name before "[" and files elements without index at once.
// positions holds places in families instead of pointers, because the vector may move its items as
// it grows.
void Modra::elementByName(const ElementList& solObj) {
  std::vector<std::pair<std::string, std::shared_ptr<ElementFamily>>> families;
  std::unordered_map<std::string, std::size_t> positions;
  for (const auto& e : solObj) {
    const std::string& name = e->name();
    const std::size_t bracket = name.find('[');
    if (bracket == std::string::npos) {
      setModelAttr(name, e);
      continue;
    }
    const std::string base = name.substr(0, bracket);
    auto [it, isNew] = positions.emplace(base, families.size());
    if (isNew) families.emplace_back(base, std::make_shared<ElementFamily>(base));
    // The index text runs from after the "[" to before the name's last character.
    const std::size_t indexStart = bracket + 1;
    // For "x[1,2]" the bracket is at 1 and the index starts at 2, so the length is 6 - 2 - 1 = 3
    // and the text "1,2". "x[]" and "x[" give length 0, which keeps the unsigned subtraction from
    // wrapping.
    const std::size_t indexLength = name.size() > indexStart + 1 ? name.size() - indexStart - 1 : 0;
    families[it->second].second->insert(detail::indexKey(std::string_view(name).substr(indexStart, indexLength)), e);
  }
  // Families are published when complete, as new objects, so a family that a caller still holds
  // from an earlier run does not change.
  for (auto& [base, family] : families) setModelAttr(base, std::move(family));
}

// --- saving results ---------------------------------------------------------------

void Modra::saveSolution(const std::optional<std::string>& solFileName) {
  // Without a solution this returns quietly, while the ASCII and CSV forms below throw.
  if (!solutions_ || solutions_->nrOfSolutions() <= 0 || !solReport_) return;
  // The default stands next to the model: "/m/Wlp.modra" gives "/m/Wlp.msol".
  const std::string target = solFileName.value_or(baseName_ + ".msol");
  solReport_->saveSolution(baseName_ + ".modra", target);
  handleOutput("MODRA: Solution has been written to modraSolution file: " + target);
}

void Modra::saveSolutionAscii(const std::optional<std::string>& solFileName) {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0) throw ModraException(kNoSolution);
  const std::string target = solFileName.value_or(baseName_ + ".sol");
  solutionReport(target);
  handleOutput("MODRA: Solution has been written to ASCII file: " + target);
}

void Modra::saveSolutionCsv(const std::optional<std::string>& solFileName) {
  if (!solutions_ || solutions_->nrOfSolutions() <= 0 || !solReport_) throw ModraException(kNoSolution);
  const std::string target = solFileName.value_or(baseName_ + ".csv");
  solReport_->saveSolutionCsv(fileName(modraFile_), target);
  handleOutput("MODRA: Solution has been written to CSV file: " + target);
}

void Modra::solutionReport(const std::optional<std::string>& target) {
  if (!solReport_) throw ModraException(kNoSolution);
  solReport_->solutionReport(fileName(modraFile_), target);
}

void Modra::saveModraMessageFile(const std::optional<std::string>& msgFileName) {
  // An empty name counts as none and gives the default next to the model.
  const std::string target = msgFileName && !msgFileName->empty() ? *msgFileName : baseName_ + ".mmsg";
  handleOutput("MODRA: Writing ModraMessages to file: " + target);
  if (!status_) throw ModraException("No ModraMessages found so far");
  // status_ is kept when a run ends with a failed status, so its messages can be written even
  // though there is no solution.
  status_->writeModraMessages(target);
}

}  // namespace pyModra
