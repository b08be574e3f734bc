// A scripted stand-in for carvantaStdio, for the local client's tests. The first
// argument names the script:
//   normal    log text on stdout, then "ready"; answers as described below
//   noisy     50,000 characters of stderr in lines, then ends without "ready"
//   silent    never sends "ready" (and ignores everything)
//   stubborn  "ready", then ignores "shutdown" and the end of its input
//   dies      "ready", then ends at the first request
//   latin1    as normal, but the job's messages and its solution hold a Latin-1
//             letter, a byte that is no UTF-8
// Methods of "normal": solveScenario sends the job's final jobStatus before its
// answer; result answers with a solution; coordinates answers one hit; reverse
// fails with data {"httpStatus": 422}; routing fails without data; convert fails
// with -32601; coveringRadius answers with the word NaN; shutdown answers {} and ends.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

using nlohmann::json;

namespace {

void send(const json& j) { std::cout << j.dump() << "\n" << std::flush; }

void answer(const json& id, const json& result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}); }

void fail(const json& id, int code, const std::string& message, const json* data = nullptr) {
  json error = {{"code", code}, {"message", message}};
  if (data) error["data"] = *data;
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", error}});
}

void sleepForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string script = argc > 1 ? argv[1] : "normal";
  if (script == "noisy") {
    for (int i = 0; i < 1000; ++i) std::fprintf(stderr, "diagnostic line %04d %s\n", i, std::string(28, 'x').c_str());
    std::fflush(stderr);
    return 1;
  }
  if (script == "silent") sleepForever();
  std::cout << "starting the host (log text, no protocol)\n";
  send({{"jsonrpc", "2.0"}, {"method", "ready"}, {"params", {{"version", "fake"}, {"protocol", 1}}}});
  std::string line;
  int jobs = 0;
  while (std::getline(std::cin, line)) {
    const json request = json::parse(line, nullptr, false);
    if (!request.is_object()) continue;
    const json id = request.value("id", json());
    const std::string method = request.value("method", "");
    if (script == "dies") {
      std::fprintf(stderr, "fatal: crashed in %s\n", method.c_str());
      return 3;
    }
    if (script == "stubborn") continue;
    if (script == "latin1" && (method == "solveScenario" || method == "result")) {
      const std::string word = "L\xf6sung";  // "Lösung" in Latin-1
      if (method == "solveScenario")
        std::cout << R"({"jsonrpc":"2.0","method":"jobStatus","params":{"id":"job1","status":"solution","message":")"
                  << word << "\"}}\n";
      std::cout << R"({"jsonrpc":"2.0","id":)" << id.dump() << R"(,"result":{"id":"job1","status":")"
                << (method == "result" ? "solution" : "waiting") << R"(","message":")" << word
                << R"(","solution":{"format":"carvantaSolution","status":"solution","name":")" << word << "\"}}}\n"
                << std::flush;
      continue;
    }
    if (method == "solveScenario") {
      const std::string job = "job" + std::to_string(++jobs);
      send({{"jsonrpc", "2.0"},
            {"method", "jobStatus"},
            {"params", {{"id", job}, {"status", "solution"}, {"message", "Solution has been found"}}}});
      answer(id, {{"id", job}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}});
    } else if (method == "result") {
      answer(id, {{"id", request["params"]["id"]},
                  {"status", "solution"},
                  {"message", "Solution has been found"},
                  {"solution", {{"format", "carvantaSolution"}, {"status", "solution"}}}});
    } else if (method == "coordinates") {
      answer(
          id,
          {{"message", "ok"},
           {"hits",
            json::array({json::array(
                {{{"coordinates", {52.5, 13.4}}, {"name", "Berlin"}, {"postcode", "10117"}, {"city", "Berlin"}}})})}});
    } else if (method == "reverse") {
      const json data = {{"httpStatus", 422}};
      fail(id, -32000, "no address here", &data);
    } else if (method == "routing") {
      fail(id, -32000, "routing failed");
    } else if (method == "convert") {
      fail(id, -32601, "unknown method convert");
    } else if (method == "coveringRadius") {
      std::cout << R"({"jsonrpc":"2.0","id":)" << id.dump()
                << R"(,"result":{"radius":NaN,"unit":"km","customer":null}})"
                << "\n"
                << std::flush;
    } else if (method == "shutdown") {
      answer(id, json::object());
      return 0;
    } else {
      fail(id, -32601, "unknown method " + method);
    }
  }
  if (script == "stubborn") sleepForever();  // even the end of its input does not stop it
  return 0;
}
