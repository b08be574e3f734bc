#pragma once
// A modelling session: one run (or several) of the modelling-language program
// on one model file, with the model's sets, parameters and options, and the
// run's messages and solutions read back.
//
//   Modra model(modelPath);
//   model.setSets(sources, destinations, edges);
//   model.setParameters(cost, supply, demand);
//   model.setOutput(false);
//   model.setOption("-solver highs");
//   model.setOption("-opt highs time_limit=" + std::to_string(seconds));
//   model.solve();                                   // ModraException on failure
//   if (model.solverStatus() == SOLVER_OK) {
//     double objective = model.solution()->value();
//     auto x = model.family("x");                    // the variable x by index key
//     double flow = x->at({i, j})->activity();
//   } else {
//     std::string reason = model.solverMessage();
//   }
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/childProcess.h"
#include "pyModra/ElementFamily.h"
#include "pyModra/ModraArgs.h"
#include "pyModra/ModraDefs.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraInstance.h"
#include "pyModra/ModraMsg.h"
#include "pyModra/ModraParameter.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/ModraSolutionReport.h"
#include "pyModra/xmlRpc.h"

namespace pyModra {

class ModraXlsData;

inline constexpr std::string_view VERSION = "3.1.0";

// An entry of the model attributes: a scalar element, the family of an indexed
// element, or a set or parameter given to the session.
using ModelAttr =
    std::variant<std::shared_ptr<ModraSolElement>, std::shared_ptr<ElementFamily>, ModraSetPtr, ModraParameterPtr>;
// What getVarByName and getConByName give: the element of a plain name, or all
// elements of an indexed name in the order of the solution.
using ElementOrList = std::variant<std::shared_ptr<ModraSolElement>, ElementList>;
// Option texts by position, in the order of insertion.
using OptionList = std::vector<std::pair<int, std::string>>;

class Modra {
 public:
  // model: path of the model file; ModraException "MODRA file <model> does not
  // exist." when nothing is there, and the exception of modraBinary() when the
  // program is missing. Without run arguments the session runs in its own
  // temporary folder (run mode PYMODRA).
  explicit Modra(const std::string& model, std::shared_ptr<ModraArgs> modraArgs = nullptr);
  // Cleans up what a run left behind: stops the program's process tree and
  // removes the run's folder and files. Never throws.
  ~Modra();
  Modra(const Modra&) = delete;
  Modra& operator=(const Modra&) = delete;

  // --- properties -----------------------------------------------------------
  const std::string& modelName() const { return modraFile_; }
  const std::string& problem() const { return baseName_; }
  double refreshTime() const { return refreshTime_; }
  ModraMessages::MessageList modraMessages() const;
  // The solutions of the last run; ModraException "No Solution found so far"
  // when it had none.
  const std::vector<std::shared_ptr<ModraSolution>>& solutionPool() const;
  std::shared_ptr<ModraSolution> solution() const;
  std::int64_t nrOfVariables() const;
  std::int64_t nrOfConstraints() const;
  std::string objectiveName() const;
  std::string objectiveSense() const;
  std::int64_t nrOfSolutions() const;
  std::string solver() const;
  std::string solverMessage() const;
  std::string varDisplayOptions() const;
  std::string conDisplayOptions() const;
  int modraStatus() const;
  std::string modraStatusText() const;
  // SOLVER_OK exactly when the last run's solution file announced a solution.
  int solverStatus() const;
  std::string solverStatusText() const;
  const std::string& jobId() const { return jobId_; }
  bool isDebug() const { return debug_; }

  // --- set-up -----------------------------------------------------------------
  void setDataFile(std::optional<std::string> dataFile);
  // Binds a spreadsheet data description (.xdat) and adds the sets and
  // parameters it reads from the workbook to the model data; after every solve
  // with a solution the output elements are written into the workbook. A
  // description or workbook that cannot be read leaves the session as it was.
  void setXlsDataFile(const std::string& xlsDataFile);
  bool isXlsData() const { return isXlsData_; }
  const std::string& xlsDataFile() const { return xlsDataFile_; }
  void setRunMode(int mode) { runMode_ = mode; }
  void setOutput(bool ok = false, std::optional<std::string> lStr = std::nullopt);
  void setRefreshTime(double rTime) { refreshTime_ = rTime; }
  // ModraException "set <name> contains no elements " for a set without values.
  void setSet(const ModraSetPtr& set);
  void setParameter(const ModraParameterPtr& param);
  // Each argument a set (parameter) or a list of them, added in order.
  template <typename... Args>
  void setSets(const Args&... sets) {
    (addEach(sets, [this](const ModraSetPtr& s) { setSet(s); }), ...);
  }
  template <typename... Args>
  void setParameters(const Args&... params) {
    (addEach(params, [this](const ModraParameterPtr& p) { setParameter(p); }), ...);
  }
  // Adds an option text for the command line (split there at white space);
  // returns its position. A session connected to a server keeps the options
  // the job was registered with: it prints a notice and returns -1.
  int setOption(const std::string& option);
  void setOptionsList(OptionList optionList);
  // ModraException "<pos> is not a valid MODRA option " for a position not present.
  void delOption(int pos);
  void delOptions() { optionsList_.clear(); }

  // --- solving ----------------------------------------------------------------
  // Writes the data text, runs the program, reads messages and solutions and
  // makes the elements of the first solution reachable. Blocks until the
  // program has ended; every failure leaves as an exception (as a rule
  // ModraException) after the program's process tree has been stopped.
  void solve();
  // solve(), with a ModraException written to standard error instead of thrown.
  void run();

  // --- remote solving -----------------------------------------------------------
  // After connect the session is in remote mode: solve() sends the model, its
  // data and options to the server (or scheduler) at the address and fetches
  // messages and solutions from there; send, knock and retrieve do the steps
  // by hand. connect first runs the program's precompile step.
  void connect(const std::string& modraUrl);
  // Back to local runs (after the clean-up of the remote job).
  void disconnect();
  void send();
  void knock();
  void retrieve();
  void cancel();
  void setMaxServerQueuingTime(double qTime) { maxModraServerQueuingTime_ = qTime; }
  double maxServerQueuingTime() const { return maxModraServerQueuingTime_; }
  // Attempts of one remote call; a value below 1 means one attempt.
  void setMaxServerTries(int tries) { maxModraServerTries_ = tries; }
  int maxServerTries() const { return maxModraServerTries_; }
  // The limits of every remote call (connect time-out, time without data,
  // answer size); a call past them fails like any other transport failure.
  void setRemoteCallSettings(XmlRpcSettings settings) { callSettings_ = settings; }
  bool remoteMode() const { return remoteMode_; }
  int remoteStatus() const { return remoteStatus_; }
  int serverMode() const { return serverMode_; }
  bool isServerRunning() const { return modraServerRunning_; }
  const std::string& modraUrl() const { return modraUrl_; }
  const std::string& modraGridSchedulerUrl() const { return modraGridSchedulerUrl_; }
  const std::string& instStr() const { return instStr_; }
  const std::string& solutionString() const { return solutionString_; }
  const std::shared_ptr<ModraArgs>& modraArgs() const { return modraArgs_; }
  // Where the files of the precompile step go (without extension); "" before the first one.
  std::string preCompPath() const;

  // --- dump and load ------------------------------------------------------------
  // The session's state (model data, options, results, settings and the remote
  // job) as a private file (0600), by default <private folder>/<model file>.dump.
  // ModraException "Internal error, cannot write dump: ..." on failure.
  void dump(const std::optional<std::string>& name = std::nullopt);
  // Takes over the state of a dump (a regular file only) and deletes the file;
  // the dump's results replace the session's own, in the exports and the
  // elements reachable by name as well, and a solution goes to the workbook of
  // the loaded spreadsheet description.
  // Every value is checked before any field changes; on any failure nothing
  // changes and ModraException "No ModraServer object exists. Please send your
  // problem to a ModraServer before other actions." is thrown.
  void load(const std::optional<std::string>& name = std::nullopt);
  std::string defaultDumpName() const;

  // --- solution elements ------------------------------------------------------
  void debug(bool mode = true) { debug_ = mode; }
  ElementOrList getVarByName(const std::string& name, std::int64_t solNr = 0) const;
  ElementOrList getConByName(const std::string& name, std::int64_t solNr = 0) const;
  void varByName(std::int64_t solNr = 0);
  void conByName(std::int64_t solNr = 0);
  // The entry of a name (a variable's or constraint's base name, a set or a
  // parameter); NotFound (an out_of_range) when there is none.
  const ModelAttr& modelAttr(const std::string& name) const;
  bool hasModelAttr(const std::string& name) const { return modelAttrs_.count(name) > 0; }
  // The entry as an element family, or as a single element; NotFound when
  // there is none of that kind.
  std::shared_ptr<ElementFamily> family(const std::string& name) const;
  std::shared_ptr<ModraSolElement> element(const std::string& name) const;

  // --- saving results ---------------------------------------------------------
  // Copies the solution file (default: beside the model, .msol); does nothing without a solution.
  void saveSolution(const std::optional<std::string>& solFileName = std::nullopt);
  // The text report (default .sol) and the CSV export (default .csv).
  void saveSolutionAscii(const std::optional<std::string>& solFileName = std::nullopt);
  void saveSolutionCsv(const std::optional<std::string>& solFileName = std::nullopt);
  // The text report into fileName, or printed when there is none.
  void solutionReport(const std::optional<std::string>& fileName = std::nullopt);
  // The messages of the last run as a messages file (default .mmsg).
  void saveModraMessageFile(const std::optional<std::string>& msgFileName = std::nullopt);

  // The names of the session's own operations, which no element may take.
  static const std::vector<std::string_view>& reservedNames();

 private:
  template <typename T, typename Add>
  static void addEach(const T& arg, Add add) {
    if constexpr (requires { arg.begin(); }) {
      for (const auto& item : arg) add(item);
    } else {
      add(arg);
    }
  }

  const ModraSolutions& solutionInfo(const char* msg) const;
  std::shared_ptr<ModraSolution> solByNr(std::int64_t solNr) const;
  ElementOrList getElementByName(const std::string& name, const ElementList& solObj) const;
  void elementByName(const ElementList& solObj);
  void setModelAttr(const std::string& name, ModelAttr value);
  void checkSolutionNumber(std::int64_t solNr) const;

  void runModra(const std::vector<std::string>& cmdList, const std::string& inputData = "");
  void cleanUp();
  void cleanUpRemote();
  void cleanUpLocal();
  void connectServerViaScheduler(const std::string& modraUrl);
  void knockScheduler();
  XmlRpcValue modraServerExecute(const std::string& method);
  void runModraPreComp();
  void removePreCompFiles();
  void solveRemote();
  void writeInstanceCopy() const;
  void remoteOutput(const std::string& text);
  std::pair<std::vector<std::string>, std::string> modraDataArgs();
  void writeModraDataFile();
  void modraDataElements();
  void handleOutput(std::string_view oStr);
  void solveLocal();
  // Writes the description's output elements of the last run into the
  // workbook and saves it (also after a failing element, keeping what was
  // written before it). Does nothing without a description or a solution.
  void writeSolToXls();

  int runMode_ = PYMODRA;
  std::string modraFile_;
  std::optional<std::string> tmpDir_;
  std::string baseName_;
  std::string modraDataStr_;
  std::vector<ModraSetPtr> setList_;
  std::vector<ModraParameterPtr> parameterList_;
  OptionList optionsList_;
  bool isXlsData_ = false;
  std::string xlsDataFile_;
  std::shared_ptr<ModraXlsData> xlsData_;
  std::shared_ptr<ModraMessages> status_;
  std::shared_ptr<ModraSolutions> solutions_;
  std::string solver_ = "highs";
  // The state of remote solving, which only a connected session changes.
  int compatibility_ = COMPATIBILITY;
  bool remoteMode_ = false;
  int remoteStatus_ = MODRA_UNKNOWN;
  std::string remoteStatusMessage_;
  std::string jobId_;
  std::string instStr_;
  std::string solutionString_;
  std::string modraUrl_;
  std::string modraGridSchedulerUrl_;
  int serverMode_ = SERVER_UNKNOWN;
  bool modraServerRunning_ = false;
  int maxModraServerTries_ = 10;
  double maxModraServerQueuingTime_ = 300;
  std::optional<std::string> modraDataFile_;
  bool dataFileNamedByRun_ = false;
  std::optional<std::string> modraMsgFile_;
  std::optional<std::string> modraSolFile_;
  double refreshTime_ = 0.1;
  bool printOutput_ = false;
  bool isCleaned_ = false;
  bool debug_ = false;
  std::shared_ptr<base::ChildProcess> modraBinHandler_;
  std::string modraBinName_;
  std::shared_ptr<ModraArgs> modraArgs_;
  std::string preCompAlias_;
  // The private folder of the precompile step's files, while there is one.
  std::optional<std::string> preCompDir_;
  std::shared_ptr<XmlRpcProxy> modraServer_;
  std::shared_ptr<XmlRpcProxy> modraGridScheduler_;
  std::shared_ptr<ModraInstance> modraInstance_;
  XmlRpcSettings callSettings_;
  std::shared_ptr<ModraSolutionReport> solReport_;
  std::string outputLeadString_;
  int flushCounter_ = 0;
  std::unordered_map<std::string, ModelAttr> modelAttrs_;
};

}  // namespace pyModra
