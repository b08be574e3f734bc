/*
 * Runs an HTTP server on a thread of its own and answers XML-RPC calls the way a remote modelling
 * server would. A request is decoded and recorded, then meets the queued faults, then the script
 * of its method, and last the built-in answers, which follow a small job life cycle of id, send,
 * knock and results. The handlers run on the server's threads while the test reads and scripts
 * from its own, so the shared state is guarded by one mutex. That mutex is not recursive: a method
 * holding it must not call another that locks it.
 */
#include "pyModra/testing/modraServerFake.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <set>

#include "base/childProcess.h"
#include "base/paths.h"
#include "pyModra/ModraDefs.h"
#include "pyModra/ModraInstance.h"
#include "pyModra/textTools.h"

namespace pyModra::testing {

// The default result texts, given out while no program is set. Both describe the same finished
// run, so a client can read them as a pair.
const char* const ModraServerFake::kMessages =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ModraMessages version=\"1.1\">\n"
    "\t<general>\n"
    "\t\t<instanceName>remote.modra</instanceName>\n"
    "\t\t<generalStatus>normal</generalStatus>\n"
    "\t\t<message>Modra finished normally</message>\n"
    "\t\t<modraVersion>fake</modraVersion>\n"
    "\t</general>\n"
    "</ModraMessages>\n";

const char* const ModraServerFake::kSolution =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ModraSolutions version=\"1.0\">\n"
    "\t<general>\n"
    "\t\t<instanceName>remote.modra</instanceName>\n"
    "\t\t<nrOfVariables>2</nrOfVariables>\n"
    "\t\t<nrOfConstraints>1</nrOfConstraints>\n"
    "\t\t<objectiveName>costs</objectiveName>\n"
    "\t\t<objectiveSense>minimize</objectiveSense>\n"
    "\t\t<nrOfSolutions>1</nrOfSolutions>\n"
    "\t\t<solverName>highs</solverName>\n"
    "\t\t<solverMsg>optimal</solverMsg>\n"
    "\t\t<variablesDisplayOptions>all</variablesDisplayOptions>\n"
    "\t\t<constraintsDisplayOptions>all</constraintsDisplayOptions>\n"
    "\t</general>\n"
    "\t<solution idx=\"0\" status=\"optimal\" value=\"42\">\n"
    "\t\t<variable idx=\"0\" name=\"x[1]\" type=\"C\" activity=\"2\" lowerBound=\"0\" upperBound=\"inf\" "
    "marginal=\"0\"/>\n"
    "\t\t<variable idx=\"1\" name=\"x[2]\" type=\"C\" activity=\"5\" lowerBound=\"0\" upperBound=\"inf\" "
    "marginal=\"0\"/>\n"
    "\t\t<constraint idx=\"0\" name=\"total\" type=\"G\" activity=\"7\" lowerBound=\"7\" upperBound=\"inf\" "
    "marginal=\"6\"/>\n"
    "\t</solution>\n"
    "</ModraSolutions>\n";

namespace {

std::string readText(const std::filesystem::path& path) {
  // No error is raised for a file that cannot be opened; the result is then an empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string firstText(const RecordedCall& call) {
  return !call.params.empty() && call.params[0].is<std::string>() ? call.params[0].asString() : std::string();
}

}  // namespace

ModraServerFake::ModraServerFake()
    : server_(std::make_unique<httplib::Server>()), jobs_(base::makeTempDir("modra_jobs_")) {
  server_->Post("/RPC2", [this](const httplib::Request& rq, httplib::Response& rs) {
    Fault fault = Fault::none;
    const std::string body = handle(rq.body, fault);
    // The fault decides what goes over the wire. The prepared body is used only in the last case
    // and is dropped in the others.
    switch (fault) {
      case Fault::http500:
        rs.status = 500;
        rs.set_content("the server broke down", "text/plain");
        return;
      case Fault::garbage: rs.set_content("<html><body>not XML-RPC</body>", "text/xml"); return;
      case Fault::fault: rs.set_content(encodeFault(4, "fake fault"), "text/xml"); return;
      case Fault::drop:
        // Headers with a length, then the connection ends without the body.
        rs.set_content_provider(4096, "text/xml", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
      case Fault::silence:
        // Holds this server thread until the fake is destroyed. The status set afterwards only
        // finishes the request on the server's side.
        waitForStop();
        rs.status = 503;
        return;
      case Fault::none: rs.set_content(body, "text/xml"); return;
    }
  });
  // Binding happens before the thread starts, so the port is known to url() as soon as the
  // constructor returns. The wait below makes sure the server is running by then.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ModraServerFake::~ModraServerFake() {
  {
    // Handlers held by the silence fault must be woken before the server is stopped, since its
    // shutdown waits for them and would otherwise hang. The job folder goes last, when no handler
    // can still be using it.
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  std::error_code ec;
  std::filesystem::remove_all(jobs_, ec);
}

std::string ModraServerFake::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/RPC2"; }

void ModraServerFake::script(const std::string& method, std::vector<Reply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new script replaces what was left of the old one.
  scripts_[method] = std::deque<Reply>(replies.begin(), replies.end());
}

void ModraServerFake::answer(const std::string& method, XmlRpcArray value) {
  script(method, {Reply{std::move(value)}});
}

void ModraServerFake::fail(const std::string& method, Fault fault, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Faults are added to those already queued, unlike scripts, so several calls of fail build a
  // sequence.
  for (int i = 0; i < count; ++i) faults_[method].push_back(fault);
}

void ModraServerFake::actAsScheduler(const std::string& assignedServerUrl) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The three values are the status, the address of the server to use and the job id, in the same
  // order as the default answer of getJobId.
  scripts_["getJobId"] = {Reply{{MODRAGRID_SCHEDULER_OK, assignedServerUrl, "job-grid-1"}}};
}

void ModraServerFake::solveWith(const std::string& modraProgram) {
  std::lock_guard<std::mutex> lock(mutex_);
  modraProgram_ = modraProgram;
}

std::vector<RecordedCall> ModraServerFake::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> ModraServerFake::methods() const {
  std::vector<std::string> out;
  // Works on the copy made by calls(), which takes the lock itself. Locking here as well would
  // deadlock.
  for (const RecordedCall& c : calls()) out.push_back(c.method);
  return out;
}

std::size_t ModraServerFake::count(const std::string& method) const {
  std::size_t n = 0;
  for (const RecordedCall& c : calls()) n += c.method == method ? 1 : 0;
  return n;
}

bool ModraServerFake::waitForStop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers both a stop that came before the wait began and a wake-up without cause.
  stopping_.wait(lock, [this] { return stopped_; });
  return true;
}

std::string ModraServerFake::handle(const std::string& body, Fault& fault) {
  RecordedCall call;
  try {
    XmlRpcCall decoded = decodeCall(body);
    call = RecordedCall{decoded.method, std::move(decoded.params)};
  } catch (const XmlRpcError& e) {
    // A body that cannot be decoded is answered with a fault and is not recorded as a call.
    return encodeFault(1, e.what());
  }
  std::optional<Reply> scripted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recording comes before the faults are looked at, so calls that are made to fail still show
    // up in the counts.
    calls_.push_back(call);
    // Faults queued for the method itself are used up before those queued for "*". The body stays
    // empty because the request handler builds the reply from the fault.
    for (const std::string& key : {call.method, std::string("*")}) {
      auto it = faults_.find(key);
      if (it != faults_.end() && !it->second.empty()) {
        fault = it->second.front();
        it->second.pop_front();
        return {};
      }
    }
    auto it = scripts_.find(call.method);
    if (it != scripts_.end() && !it->second.empty()) {
      scripted = it->second.front();
      // The last reply stays in the queue: with replies A and B, three calls get A, B and B.
      if (it->second.size() > 1) it->second.pop_front();
    }
  }
  if (scripted) {
    fault = scripted->fault;
    // A scripted send also counts as sent, so that a later knock without a script reports a
    // finished job.
    if (call.method == "send") {
      std::lock_guard<std::mutex> lock(mutex_);
      sent_ = true;
    }
    return encodeResponse(XmlRpcValue(scripted->answer));
  }
  return encodeResponse(XmlRpcValue(defaultAnswer(call)));
}

XmlRpcArray ModraServerFake::defaultAnswer(const RecordedCall& call) {
  const std::string& m = call.method;
  // A unique_lock is used because the send branch has to release it early; the other branches keep
  // it until they return.
  std::unique_lock<std::mutex> lock(mutex_);
  if (m == "getJobId") return {MODRASERVER_OK, "", "job-" + std::to_string(++jobCounter_)};
  if (m == "send") {
    sent_ = true;
    if (!modraProgram_) return {PROBLEM_RUNNING, ""};
    // solve takes the same mutex at its end, so keeping it here would deadlock. Releasing it also
    // lets other calls be answered while the program runs.
    lock.unlock();
    return solve(firstText(call));
  }
  if (m == "knock") {
    if (!sent_) return {PROBLEM_NOTRUNNING, "", ""};
    // The job counts as finished from the first knock on, since in solving mode send returns only
    // after the program has ended.
    return {PROBLEM_FINISHED, "", "the job is done"};
  }
  if (m == "getModraMessages" || m == "getSolutions") {
    const bool messages = m == "getModraMessages";
    if (!modraProgram_) return {PROBLEM_FINISHED, "", messages ? kMessages : kSolution};
    // Results come from the job that ran last, whatever job the call names.
    const std::filesystem::path file = jobs_ / lastJob_ / (messages ? "job.mmsg" : "job.msol");
    return {PROBLEM_FINISHED, "", readText(file)};
  }
  if (m == "cancel") return {PROBLEM_CANCELED, ""};
  if (m == "removeProblem") {
    // After this, knock reports that nothing is running until the next send.
    sent_ = false;
    return {MODRASERVER_OK, ""};
  }
  if (m == "disconnectProblem") return {MODRASERVER_OK};
  if (m == "modraServerFailed") return {MODRAGRID_SCHEDULER_OK};
  return {MODRASERVER_ERROR, "unknown method " + m};
}

// Unpacks the instance, runs the program to its end and answers with a status. It must be called
// without the mutex held. Problems in unpacking and a non-zero exit code become error answers.
XmlRpcArray ModraServerFake::solve(const std::string& instance) {
  ModraInstance unpacked;
  std::string job;
  try {
    // The job id is known only after reading: read once into the jobs folder
    // with the job's folder made from the id in the text.
    const auto at = instance.find("<jobId>");
    const auto end = instance.find("</jobId>");
    // The 7 is the length of the opening tag. For "<jobId>job-1</jobId>" at is 0 and end is 12,
    // which leaves 12 - 0 - 7 = 5 characters, "job-1". Without both tags the id is empty and the
    // jobs folder itself is used.
    job = at == std::string::npos || end == std::string::npos ? "" : instance.substr(at + 7, end - at - 7);
    std::filesystem::create_directories(jobs_ / job);
    unpacked.writeModraInstance(jobs_.string() + "/", instance);
  } catch (const std::exception& e) {
    return {MODRASERVER_ERROR, std::string("cannot unpack the instance: ") + e.what()};
  }
  std::vector<std::string> argv = {*modraProgram_};
  // One option text may hold several words, and each must reach the program as an argument of its
  // own.
  for (const std::string& option : unpacked.options()) {
    for (std::string& word : text::splitAtSpace(option)) argv.push_back(std::move(word));
  }
  // The names are relative and so land in the child's working directory, the job folder, where the
  // result calls look for them under the same names.
  argv.insert(argv.end(), {"-solution", "job.msol", "-mmsg", "job.mmsg"});
  base::ChildProcess child(base::SpawnOptions{.argv = argv,
                                              .stdinMode = base::StreamMode::null,
                                              .stdoutMode = base::StreamMode::pipe,
                                              .stderrMode = base::StreamMode::pipe,
                                              .workingDirectory = jobs_ / job});
  // The output is collected before the exit code is asked for, because a child that fills a pipe
  // nobody reads would block and not end.
  const base::ChildProcess::Output output = child.communicate("", nullptr);
  const int code = child.wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the exit code is checked, so after a failed run the result calls look in the
    // failed job's folder and not in that of an earlier job.
    lastJob_ = job;
  }
  if (code != 0) return {MODRASERVER_ERROR, "modra ended with code " + std::to_string(code) + ": " + output.err};
  return {PROBLEM_RUNNING, ""};
}

}  // namespace pyModra::testing
