#pragma once
// A fake of a remote modelling server or scheduler for the tests: an HTTP
// server on 127.0.0.1 (port 0) that speaks XML-RPC through the client's codec,
// records every call and answers each method from a script (status sequences,
// canned messages and solutions, HTTP 500, garbage, a dropped connection,
// silence). In its solving mode it unpacks each sent instance into a job
// folder and runs the modelling-language program there.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pyModra/xmlRpc.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace pyModra::testing {

struct RecordedCall {
  std::string method;
  XmlRpcArray params;
};

enum class Fault {
  none,     // the scripted answer
  http500,  // HTTP 500 with a text body
  garbage,  // HTTP 200 with a body that is no XML-RPC
  fault,    // an XML-RPC fault answer
  drop,     // the connection ends before the answer is complete
  silence,  // the request is taken and never answered (until the fake stops)
};

struct Reply {
  XmlRpcArray answer{};
  Fault fault = Fault::none;
};

class ModraServerFake {
 public:
  ModraServerFake();
  ~ModraServerFake();
  ModraServerFake(const ModraServerFake&) = delete;
  ModraServerFake& operator=(const ModraServerFake&) = delete;

  // "http://127.0.0.1:<port>/RPC2"
  std::string url() const;

  // The next calls of method get these replies in turn; the last one stays
  // for all calls after it.
  void script(const std::string& method, std::vector<Reply> replies);
  // The same answer for every call of method.
  void answer(const std::string& method, XmlRpcArray answer);
  // The next `count` calls of method (of any method for "*") fail this way,
  // before the script of the method is consulted.
  void fail(const std::string& method, Fault fault, int count = 1);
  // getJobId answers MODRAGRID_SCHEDULER_OK with the assigned server's address.
  void actAsScheduler(const std::string& assignedServerUrl);
  // Solving mode: send unpacks the instance into <jobs>/<job id>/ and runs the
  // program there; getModraMessages and getSolutions give its result files.
  void solveWith(const std::string& modraProgram);

  std::vector<RecordedCall> calls() const;
  // The names of the calls in order.
  std::vector<std::string> methods() const;
  std::size_t count(const std::string& method) const;
  const std::filesystem::path& jobsFolder() const { return jobs_; }

  // Canned result texts of the default answers.
  static const char* const kMessages;
  static const char* const kSolution;

 private:
  std::string handle(const std::string& body, Fault& fault);
  XmlRpcArray defaultAnswer(const RecordedCall& call);
  XmlRpcArray solve(const std::string& instance);
  bool waitForStop();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<RecordedCall> calls_;
  std::map<std::string, std::deque<Reply>> scripts_;
  std::map<std::string, std::deque<Fault>> faults_;
  std::optional<std::string> modraProgram_;
  std::filesystem::path jobs_;
  int jobCounter_ = 0;
  bool sent_ = false;
  std::string lastJob_;
};

}  // namespace pyModra::testing
