// The remote side of a session: the connection to a server or a scheduler,
// the job's steps (send, knock, retrieve, cancel), the retrying call of one
// remote method, the remote branch of solve and the precompile step.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "base/paths.h"
#include "pyModra/Modra.h"
#include "pyModra/resultFile.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

using Clock = std::chrono::steady_clock;

// Everything after the last slash: "models/a.modra" gives "a.modra", and a path that ends in a
// slash gives an empty name.
std::string fileName(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// For a ModraException the text comes from msg(), for other exceptions from what().
std::string errorText(const std::exception& e) {
  if (const auto* m = dynamic_cast<const ModraException*>(&e)) return m->msg();
  return e.what();
}

// Element i of an answer sequence; a server that answers in another shape
// gets a ModraException that names the method.
const XmlRpcValue& element(const XmlRpcValue& answer, std::size_t i, const std::string& method) {
  if (!answer.is<XmlRpcArray>() || answer.asArray().size() <= i) {
    throw ModraException("The answer of the ModraServer to " + method + " has no element " + std::to_string(i));
  }
  return answer.asArray()[i];
}

// Element 0 of an answer is its status code, which the callers store in remoteStatus_ or compare.
// Anything but an integer there is refused, so a malformed answer cannot pass for a state.
int statusOf(const XmlRpcValue& answer, const std::string& method) {
  const XmlRpcValue& v = element(answer, 0, method);
  if (!v.is<std::int64_t>()) throw ModraException("The answer of the ModraServer to " + method + " has no status");
  return static_cast<int>(v.asInt());
}

// An integer is accepted as text too, so a job id sent as the number 17 becomes "17".
std::string textOf(const XmlRpcValue& answer, std::size_t i, const std::string& method) {
  const XmlRpcValue& v = element(answer, i, method);
  if (v.is<std::string>()) return v.asString();
  if (v.is<std::int64_t>()) return std::to_string(v.asInt());
  throw ModraException("Element " + std::to_string(i) + " of the answer of the ModraServer to " + method +
                       " is no text");
}

void pause(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Measured on the steady clock, so a change of the system time neither shortens nor lengthens a
// queue wait.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A whole number of seconds without a fraction ("300"), any other as a real.
std::string secondsText(double seconds) {
  // 300.0 gives "300" and 0.5 goes to the JSON form. The bound keeps the cast within the range of
  // long long; infinity equals its own floor but fails the bound.
  if (std::floor(seconds) == seconds && std::fabs(seconds) < 1e15)
    return std::to_string(static_cast<long long>(seconds));
  return base::textOf(base::Json(seconds));
}

// The error code form does not throw, so a file that is absent or cannot be removed is passed over
// silently.
void removeIfPresent(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// Empty until runModraPreComp has created the folder; after that the common stem of the files of
// the precompile step.
std::string Modra::preCompPath() const {
  return preCompDir_ ? (std::filesystem::path(*preCompDir_) / preCompAlias_).string() : std::string();
}

void Modra::remoteOutput(const std::string& text) { handleOutput(text::toValidUtf8(text)); }

// --- the retrying call ------------------------------------------------------------

XmlRpcValue Modra::modraServerExecute(const std::string& method) {
  // A limit of 0 or less still means one attempt. With a limit of 3 the method pauses after the
  // first and the second failure and gives up at the third.
  const int limit = std::max(1, maxModraServerTries_);
  int attempts = 0;
  for (;;) {
    try {
      const auto on = [&](const std::shared_ptr<XmlRpcProxy>& proxy, const std::string& name,
                          const std::string& arg) -> XmlRpcValue {
        // A proxy that was dropped, as disconnect does, ends in an exception with the method's
        // name instead of a null dereference.
        if (!proxy) throw XmlRpcError("no server to call " + name + " on");
        return proxy->call(name, {XmlRpcValue(arg)});
      };
      if (method == "cancel" || method == "removeProblem" || method == "knock" || method == "getModraMessages" ||
          method == "getSolutions") {
        return on(modraServer_, method, jobId_);
      }
      // instStr_ has to be complete before this call; Modra::send builds it just before.
      if (method == "send") return on(modraServer_, "send", instStr_);
      // This call goes to the scheduler and not to the server: it reports the address in modraUrl_
      // as the one that failed.
      if (method == "modraServerFailed") return on(modraGridScheduler_, "modraServerFailed", modraUrl_);
      // Sent through modraServer_, because that proxy still points to the scheduler as long as no
      // server has been assigned.
      if (method == "disconnectFromScheduler") return on(modraServer_, "disconnectProblem", jobId_);
      // An unknown name makes no call at all. The empty answer has no element 0, so statusOf
      // refuses it.
      return XmlRpcValue(XmlRpcArray{});
    } catch (const std::exception& e) {
      if (++attempts >= limit) {
        // The status is set before cleanUp runs: with MODRASERVER_ERROR cleanUpRemote makes no
        // call, so a dead server is not asked again from within its own failure.
        remoteStatus_ = MODRASERVER_ERROR;
        cleanUp();
        throw ModraException("ModraServer error : " + errorText(e));
      }
      pause(refreshTime_);
    }
  }
}

void Modra::cleanUpRemote() {
  // In grid mode the scheduler's address is recorded when a server is assigned. While it is empty
  // the job exists only at the scheduler, and there is nothing to cancel or remove on a server.
  const bool noServerYet = serverMode_ == MODRA_GRID && modraGridSchedulerUrl_.empty();
  if (!noServerYet) {
    // A job that may still be going is canceled before it is removed. The answer is not evaluated;
    // a call that keeps failing throws out of modraServerExecute.
    if (remoteStatus_ != PROBLEM_FINISHED && remoteStatus_ != MODRASERVER_ERROR && remoteStatus_ != PROBLEM_CANCELED &&
        modraServerRunning_) {
      modraServerExecute("cancel");
    }
    // Marking the job as cleaned keeps a second clean-up from removing it again, and it tells send
    // and solveRemote to connect anew before the next job.
    if (remoteStatus_ != MODRASERVER_CLEANED && remoteStatus_ != MODRASERVER_ERROR) {
      modraServerExecute("removeProblem");
      remoteStatus_ = MODRASERVER_CLEANED;
    }
  }
  // A job still queued at the scheduler is withdrawn there. After the removal above the status is
  // MODRASERVER_CLEANED, so this does not follow it.
  if (serverMode_ == MODRA_GRID &&
      (remoteStatus_ == MODRAGRID_SCHEDULER_BUSY || remoteStatus_ == MODRAGRID_SCHEDULER_UNKNOWN)) {
    modraServerExecute("disconnectFromScheduler");
  }
}

// --- connecting ---------------------------------------------------------------------

void Modra::connect(const std::string& modraUrl) {
  // A standalone connection has to be cleaned or disconnected before a new one. Grid mode is
  // exempt, because solveRemote connects again after a server failed while the status still holds
  // the error.
  if (remoteStatus_ != MODRA_UNKNOWN && remoteStatus_ != MODRASERVER_CLEANED && serverMode_ != MODRA_GRID) {
    throw ModraException("Problem is still connected with MODRAServer: at " + modraUrl + " with jobId " + jobId_);
  }
  // The precompile step comes first because it can change solver_, which is an argument of
  // getJobId.
  runModraPreComp();
  setOption("-mark-used solutionAscii solutionCsv");

  const std::string modelName = fileName(text::escapeMarkup(modraFile_));
  const int limit = std::max(1, maxModraServerTries_);
  int attempts = 0;
  XmlRpcValue answer;
  for (;;) {
    remoteMode_ = true;
    // Back to unknown for each attempt: the handler below reads this status to tell an address
    // that gave no status from a failure that came after one.
    remoteStatus_ = MODRA_UNKNOWN;
    serverMode_ = STANDALONE_SERVER;
    modraServer_.reset();
    modraUrl_ = modraUrl;
    modraGridSchedulerUrl_.clear();
    modraGridScheduler_.reset();
    try {
      modraServer_ = std::make_shared<XmlRpcProxy>(modraUrl_, callSettings_);
      answer =
          modraServer_->call("getJobId", {XmlRpcValue(modelName), XmlRpcValue(solver_), XmlRpcValue(compatibility_)});
      // Element 1 depends on the status: the server's address when the scheduler is ready, a
      // notice when it is busy, the reason after an error. Element 2 is the job id.
      remoteStatus_ = statusOf(answer, "getJobId");
      // The id is read for these three states only, so an error answer does not need to have an
      // element 2.
      if (remoteStatus_ == MODRASERVER_OK || remoteStatus_ == MODRAGRID_SCHEDULER_OK ||
          remoteStatus_ == MODRAGRID_SCHEDULER_BUSY) {
        jobId_ = textOf(answer, 2, "getJobId");
      }
      if (remoteStatus_ == MODRASERVER_OK || remoteStatus_ == MODRASERVER_ERROR) {
        serverMode_ = STANDALONE_SERVER;
      } else if (remoteStatus_ == MODRAGRID_SCHEDULER_OK || remoteStatus_ == MODRAGRID_SCHEDULER_ERROR ||
                 remoteStatus_ == MODRAGRID_SCHEDULER_BUSY) {
        serverMode_ = MODRA_GRID;
        remoteOutput("Connected with ModraGridScheduler at " + modraUrl_ + " with jobId " + jobId_);
        // A ready scheduler names a server at once. A busy one does not, and modraServer_ then
        // stays the scheduler's proxy until knockScheduler gets an address.
        if (remoteStatus_ == MODRAGRID_SCHEDULER_OK) {
          connectServerViaScheduler(textOf(answer, 1, "getJobId"));
          serverMode_ = MODRA_GRID;
        }
      }
      break;
    } catch (const std::exception& e) {
      ++attempts;
      const std::string text = errorText(e);
      modraServer_.reset();
      // Without any answer the address cannot be used: no retry.
      if (remoteStatus_ == MODRA_UNKNOWN || attempts >= limit) throw ModraException("ModraServer error: " + text);
    }
  }
  // An error status is a valid answer and is not retried: the loop was left normally, and the
  // reason from the answer is thrown here.
  if (remoteStatus_ == MODRASERVER_ERROR || remoteStatus_ == MODRAGRID_SCHEDULER_ERROR) {
    const std::string message = textOf(answer, 1, "getJobId");
    cleanUp();
    throw ModraException(message);
  }
  // Set after the error answers are sorted out; send, knock, retrieve, cancel and solveRemote
  // refuse to work without it.
  modraServerRunning_ = true;
  if (serverMode_ != MODRA_GRID) {
    remoteOutput("Connected with ModraServer at " + modraUrl_ + " with jobId " + jobId_ + " >> maxServerTries <" +
                 std::to_string(maxModraServerTries_) + "> maxQueuingTime <" + secondsText(maxModraServerQueuingTime_) +
                 ">");
  }
  if (remoteStatus_ == MODRAGRID_SCHEDULER_BUSY) remoteOutput(textOf(answer, 1, "getJobId"));
}

void Modra::connectServerViaScheduler(const std::string& modraUrl) {
  // The address and the proxy in use belong to the scheduler, so they are put aside before the
  // server's take their place. jobId_ is not touched: the id the scheduler gave is also used at
  // the server.
  modraGridSchedulerUrl_ = modraUrl_;
  modraUrl_ = modraUrl;
  modraGridScheduler_ = modraServer_;
  serverMode_ = MODRA_GRID;
  try {
    modraServer_ = std::make_shared<XmlRpcProxy>(modraUrl_, callSettings_);
    remoteOutput("Connected with ModraServer at " + modraUrl_ + " with jobId " + jobId_ + " >> maxServerTries <" +
                 std::to_string(maxModraServerTries_) + "> maxQueuingTime <" + secondsText(maxModraServerQueuingTime_) +
                 ">");
  } catch (const std::exception& e) {
    // With this status and the scheduler's address recorded, solveRemote can report the server as
    // failed and ask for another one.
    remoteStatus_ = MODRASERVER_ERROR;
    throw ModraException(errorText(e));
  }
}

void Modra::disconnect() {
  // Has to come first: removing the job on the server needs the proxy, the status and the mode
  // that the lines below reset.
  cleanUp();
  remoteStatus_ = MODRA_UNKNOWN;
  modraServer_.reset();
  modraUrl_.clear();
  remoteMode_ = false;
  serverMode_ = STANDALONE_SERVER;
}

// --- the precompile step ---------------------------------------------------------------

void Modra::runModraPreComp() {
  // In the other run modes nothing is compiled locally, and connect goes on with the solver_
  // already set.
  if (modraArgs_->runMode() != PYMODRA) return;
  // The step's files go into a private folder of the session, never into the
  // current folder; the clean-up removes it.
  if (!preCompDir_) {
    preCompDir_ = base::makeTempDir("modra_pre_").string();
    if (preCompAlias_.empty()) preCompAlias_ = "modra__session__";
  }
  const std::string alias = preCompPath();
  std::vector<std::string> cmd = {modraBinName_, modraFile_,          "-o-opt",         alias + ".optmodra",
                                  "-o-pre",      alias + ".premodra", "-o-extern",      alias + ".extdata",
                                  "-modules",    "precomp",           "-no-warn-unused"};
  for (const auto& [pos, option] : optionsList_) {
    // An entry can hold several words, as in "-mark-used solutionAscii solutionCsv"; the command
    // needs each of them as its own argument.
    for (std::string& word : text::splitAtSpace(option)) cmd.push_back(std::move(word));
  }
  // A messages file in the folder of an earlier run that is gone is named anew.
  std::error_code ec;
  // A bare file name has an empty parent path, which is no directory, so such a name is replaced
  // by one in the private folder too.
  if (!modraMsgFile_ || !std::filesystem::is_directory(std::filesystem::path(*modraMsgFile_).parent_path(), ec)) {
    modraMsgFile_ = (std::filesystem::path(*preCompDir_) / (fileName(baseName_) + ".mmsg")).string();
  }
  cmd.insert(cmd.end(), {"-mmsg", *modraMsgFile_});
  // This object reads from the file named in the command just built. send later replaces it with
  // one that has no file.
  status_ = std::make_shared<ModraMessages>(modraMsgFile_);
  runModra(cmd);
  // The option file is written by the run above, so it can be parsed only now, and the solver is
  // known only after parsing.
  modraArgs_->setOptFile(alias + ".optmodra");
  modraArgs_->parseOptFile();
  solver_ = modraArgs_->solver();
}

// The stem comes from modraArgs_, where runModraPreComp recorded it through setOptFile. A file
// that is already gone is no error.
void Modra::removePreCompFiles() {
  const std::string alias = modraArgs_->optAlias();
  for (const char* extension : {".optmodra", ".premodra", ".extdata"}) removeIfPresent(alias + extension);
}

// --- the job's steps --------------------------------------------------------------------

void Modra::send() {
  if (!remoteMode_) throw ModraException("Modra::send can only be used in remote mode");
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraServer");
  // Has to precede knock, which refuses a cleaned job. The new connection also brings the job id
  // that goes into the instance below.
  if (remoteStatus_ == MODRASERVER_CLEANED) connect(modraUrl_);
  // Fetches the current status from the server, so the check for a running job does not rest on an
  // old answer.
  knock();
  if (remoteStatus_ == PROBLEM_RUNNING) {
    throw ModraException("Don't send the problem again before the ModraServer finished the previous one");
  }
  modraDataElements();
  // Made without a file on purpose: readModraMessages prefers a recorded file to the string, so
  // the object left by the precompile step would ignore the messages sent by the server.
  status_ = std::make_shared<ModraMessages>();
  solutions_ = std::make_shared<ModraSolutions>();
  solReport_.reset();  // as in a local run: no report of the solutions just dropped
  modraInstance_ = std::make_shared<ModraInstance>();
  std::vector<std::string> options;
  for (const auto& [pos, option] : optionsList_) options.push_back(option);
  instStr_ = modraInstance_->modraInstanceStr(modraFile_, modraArgs_, options, modraDataStr_, jobId_);
  const XmlRpcValue answer = modraServerExecute("send");
  remoteStatus_ = statusOf(answer, "send");
  if (remoteStatus_ == MODRASERVER_ERROR) {
    const std::string message = textOf(answer, 1, "send");
    cleanUp();
    throw ModraException(message);
  }
  // The files go only after the server has taken the job; a refused or failed send leaves this
  // function before this line.
  if (runMode_ == PYMODRA) removePreCompFiles();
}

void Modra::knock() {
  if (!remoteMode_) throw ModraException("Modra::knock can only be used in remote mode");
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraServer");
  if (remoteStatus_ == MODRASERVER_CLEANED) throw ModraException("Model was received and cleaned on the ModraServer");
  // A canceled job stays canceled, so the server is not asked again. The callers see the unchanged
  // status and decide what to do.
  if (remoteStatus_ == PROBLEM_CANCELED) return;
  const XmlRpcValue answer = modraServerExecute("knock");
  remoteStatus_ = statusOf(answer, "knock");
  // Output of the job is optional in the answer. It is passed on before the error check, so the
  // last lines of a failing job are still shown.
  if (answer.is<XmlRpcArray>() && answer.asArray().size() > 2) remoteOutput(textOf(answer, 2, "knock"));
  if (remoteStatus_ == MODRASERVER_ERROR || remoteStatus_ == MODRA_FAILED) {
    const std::string message = textOf(answer, 1, "knock");
    cleanUp();
    throw ModraException(message);
  }
}

void Modra::knockScheduler() {
  if (!remoteMode_) throw ModraException("Modra::knock can only be used in remote mode");
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraScheduler");
  // As in knock, a canceled job is not asked about again.
  if (remoteStatus_ == PROBLEM_CANCELED) return;
  const XmlRpcValue answer = modraServerExecute("knock");
  remoteStatus_ = statusOf(answer, "knock");
  if (remoteStatus_ == MODRAGRID_SCHEDULER_ERROR) {
    const std::string message = textOf(answer, 1, "knock");
    cleanUp();
    throw ModraException(message);
  }
  // The answer that the scheduler is ready carries the server's address in element 1. From here on
  // modraServer_ is that server, and knock takes the place of this method.
  if (remoteStatus_ == MODRAGRID_SCHEDULER_OK) connectServerViaScheduler(textOf(answer, 1, "knock"));
}

void Modra::retrieve() {
  if (!remoteMode_) throw ModraException("Modra::retrieve can only be used in remote mode");
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraServer");
  if (remoteStatus_ == MODRASERVER_CLEANED) throw ModraException("Model was received and cleaned from the ModraServer");
  // The status is refreshed first, so a job that ended since the last knock can be fetched. For a
  // canceled job knock returns without a call and the branch below reports it.
  knock();
  if (remoteStatus_ == PROBLEM_FINISHED) {
    XmlRpcValue answer = modraServerExecute("getModraMessages");
    // Overwrites PROBLEM_FINISHED with the status of this answer, so the finished state is tested
    // once and not again before getSolutions.
    remoteStatus_ = statusOf(answer, "getModraMessages");
    if (remoteStatus_ == MODRASERVER_ERROR) {
      const std::string message = textOf(answer, 1, "getModraMessages");
      cleanUp();
      throw ModraException(message);
    }
    status_->readModraMessages(textOf(answer, 2, "getModraMessages"));
    // The messages are fetched before the solutions because they tell whether the model failed. In
    // that case no solution is requested, and the exception carries the whole list.
    if (status_->modraStatus() == MODRA_FAILED) {
      cleanUp();
      throw ModraException("Modra finished with errors", status_->modraMessageList());
    }
    answer = modraServerExecute("getSolutions");
    remoteStatus_ = statusOf(answer, "getSolutions");
    if (remoteStatus_ == MODRASERVER_ERROR) {
      const std::string message = textOf(answer, 1, "getSolutions");
      cleanUp();
      throw ModraException(message);
    }
    solutionString_ = textOf(answer, 2, "getSolutions");
    // The report is built from the solutions, so they have to be read first. The job is cleaned up
    // last, when the results are already held locally.
    solutions_->readSolution(solutionString_);
    solReport_ = std::make_shared<ModraSolutionReport>(solutions_);
    conByName();
    varByName();
    writeSolToXls();
    cleanUp();
  } else if (remoteStatus_ == PROBLEM_CANCELED) {
    throw ModraException("Model has been canceled by user, cannot retrieve the solution");
  } else {
    throw ModraException("Model is still running, cannot retrieve the solution");
  }
}

void Modra::cancel() {
  // Without a server there is no job to call off, and cancelling comes down to the clean-up.
  if (!remoteMode_) {
    cleanUp();
    return;
  }
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraServer");
  if (remoteStatus_ == MODRASERVER_CLEANED) {
    throw ModraException("Model has been received and cleaned from the ModraServer");
  }
  if (remoteStatus_ == PROBLEM_CANCELED) return;
  XmlRpcValue answer = modraServerExecute("cancel");
  remoteStatus_ = statusOf(answer, "cancel");
  if (remoteStatus_ == MODRASERVER_ERROR) {
    const std::string message = textOf(answer, 1, "cancel");
    cleanUp();
    throw ModraException(message);
  }
  // A canceled job still exists on the server and is removed in a second step. The status ends as
  // cleaned and not as canceled, so a later send connects anew while another cancel is refused.
  answer = modraServerExecute("removeProblem");
  if (statusOf(answer, "removeProblem") == MODRASERVER_ERROR) {
    remoteStatus_ = MODRASERVER_ERROR;
    const std::string message = textOf(answer, 1, "removeProblem");
    cleanUp();
    throw ModraException(message);
  }
  remoteStatus_ = MODRASERVER_CLEANED;
}

// --- the remote branch of solve ----------------------------------------------------------

void Modra::writeInstanceCopy() const {
  // Holds the instance text exactly as the last send built it, so it can be written only after
  // send.
  const std::string target = baseName_ + ".minst";
  if (!resultFile::writeText(target, instStr_)) {
    throw ModraException("IO error for file " + target + ": " + std::strerror(errno));
  }
}

// Each round of the loop is one full try of the job: connect if needed, wait for a server, send,
// wait for the end and retrieve. A round is repeated only when a server assigned by a scheduler
// failed; other errors leave the method.
void Modra::solveRemote() {
  if (!modraServerRunning_) throw ModraException("Model is not connected to a ModraServer");
  status_ = std::make_shared<ModraMessages>();
  solutions_ = std::make_shared<ModraSolutions>();
  solReport_.reset();
  const int limit = std::max(1, maxModraServerTries_);
  int failOvers = 0;
  for (;;) {
    try {
      isCleaned_ = false;
      if (remoteStatus_ == MODRASERVER_CLEANED) connect(modraUrl_);
      // After a failed server the status is still MODRASERVER_ERROR and modraUrl_ is the
      // scheduler's address again, so this connect asks the scheduler for another server.
      if (serverMode_ == MODRA_GRID && remoteStatus_ == MODRASERVER_ERROR) connect(modraUrl_);
      if (remoteStatus_ == MODRAGRID_SCHEDULER_BUSY) {
        const Clock::time_point queued = Clock::now();
        // The scheduler's queue has its own clock, apart from the one for the server's queue
        // below. The limit is tested once per knock, so the wait can exceed it by a pause and a
        // call.
        while (remoteStatus_ != MODRAGRID_SCHEDULER_OK) {
          pause(refreshTime_);
          knockScheduler();
          if (secondsSince(queued) >= maxModraServerQueuingTime_) {
            cleanUp();
            throw ModraException("maximum ModraServer queuing time is exceeded.");
          }
        }
      }
      send();
      if (debug_) writeInstanceCopy();
      // The queue clock starts with the first answer that the job waits at the server.
      std::optional<Clock::time_point> queued;
      if (remoteStatus_ == MODRASERVER_BUSY) queued = Clock::now();
      // A job canceled meanwhile (by a session that took it over) ends the wait:
      // retrieve then says so.
      while (remoteStatus_ != PROBLEM_FINISHED && remoteStatus_ != PROBLEM_CANCELED) {
        knock();
        pause(refreshTime_);
        if (remoteStatus_ == MODRASERVER_BUSY) {
          // The clock is started once and not set back when the job leaves the queue. A job that
          // waits again later is measured from its first wait.
          if (!queued) queued = Clock::now();
          if (secondsSince(*queued) >= maxModraServerQueuingTime_) {
            throw ModraException("maximum ModraServer queuing time is exceeded.");
          }
        }
      }
      retrieve();
      return;
    } catch (const ModraException& e) {
      // A recorded scheduler address means that a server had been assigned and the scheduler can
      // be asked for another. In standalone mode the same status ends the solve.
      if (serverMode_ == MODRA_GRID && remoteStatus_ == MODRASERVER_ERROR && !modraGridSchedulerUrl_.empty()) {
        try {
          // The report has to be sent before the addresses change: it needs the scheduler's proxy,
          // and modraUrl_ still names the failed server.
          modraServerExecute("modraServerFailed");
          remoteOutput("ModraServer failed <" + modraUrl_ +
                       ">: Problem will be newly connected to ModraGridScheduler and commited to another ModraServer.");
          modraUrl_ = modraGridSchedulerUrl_;
          modraGridSchedulerUrl_.clear();
          modraGridScheduler_.reset();
          modraServer_.reset();
        } catch (const ModraException& inner) {
          throw ModraException("ModraGridScheduler failed: " + inner.msg());
        }
        // With a limit of 3, two failed servers are replaced and the third ends the solve with
        // that server's message. The failure has been reported to the scheduler by then.
        if (++failOvers >= limit) throw ModraException(e.msg());
        continue;
      }
      if (!modraArgs_->msgFile().empty()) {
        // A messages file that cannot be written does not hide why the job failed.
        try {
          saveModraMessageFile(modraArgs_->msgFile());
        } catch (const ModraException&) {
        }
      }
      throw;
    }
  }
}

}  // namespace pyModra
