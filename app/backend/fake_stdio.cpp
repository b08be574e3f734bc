// A scripted stand-in for carvantaStdio, for the local client's tests. The first
// argument names the script:
//   normal    log text on stdout, then "ready"; answers as described below
//   noisy     50,000 characters of stderr in lines, then ends without "ready"
//   silent    never sends "ready" (and ignores everything)
//   stubborn  "ready", then ignores "shutdown" and the end of its input
//   dies      "ready", then ends at the first request
//   late      as normal, but the first answer to solveScenario (job "job1"
//             waiting) is held back until the next request comes, and sent
//             just before that one is answered
//   ends      as normal, but the first solveScenario is answered (job "job1"
//             waiting) after 0.3 s, and then it ends without a word on the job
//   latin1    as normal, but the job's messages and its solution hold a Latin-1
//             letter, a byte that is no UTF-8
//   flood     "ready", then at the first request 64 MiB of stdout without a line
//             end, and nothing more
//   eager     as normal, but the answer to solveScenario (job "job1" waiting) and
//             the job's "running" status go out in one write, so that the client
//             reads them together; the job ends 0.3 s later
//   mute      "ready", then at the first request (a solveScenario is answered
//             with job "job1" waiting) it closes its stdout and lives on, deaf
//   replay F  the chunks of file F, split at the byte 0x1e, as they stand: the
//             first at its start (it ends there when that chunk has no "ready"),
//             then one per request line with every "@ID@" replaced by the
//             request's id; it ends at the first request after the last chunk,
//             at "shutdown" and when no request comes for 0.1 s
// Methods of "normal": solveScenario sends the job's final jobStatus before its
// answer; result answers with a solution; coordinates answers one hit; reverse
// fails with data {"httpStatus": 422}; routing fails without data; convert fails
// with -32601; coveringRadius answers with the word NaN; shutdown answers {} and ends.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

std::vector<std::string> chunksOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> chunks;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\x1e', from)) != std::string::npos; from = end + 1)
    chunks.push_back(text.substr(from, end - from));
  chunks.push_back(text.substr(from));
  return chunks;
}

std::string withId(std::string chunk, const std::string& id) {
  for (std::size_t at = chunk.find("@ID@"); at != std::string::npos; at = chunk.find("@ID@", at + id.size()))
    chunk.replace(at, 4, id);
  return chunk;
}

// The next line of stdin, or none at its end or after `quiet` without one.
std::optional<std::string> lineWithin(std::string& buffer, int quietMs) {
  for (;;) {
    const auto end = buffer.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      return line;
    }
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, quietMs) <= 0) return std::nullopt;
    char bytes[4096];
    const ssize_t n = ::read(0, bytes, sizeof bytes);
    if (n <= 0) return std::nullopt;
    buffer.append(bytes, static_cast<std::size_t>(n));
  }
}

int replay(const std::string& path) {
  const std::vector<std::string> chunks = chunksOf(path);
  std::cout << chunks[0] << std::flush;
  if (chunks[0].find("ready") == std::string::npos) return 0;
  std::size_t next = 1;
  std::string buffer;
  // A client that sends nothing more for a while waits for an answer it will not get.
  while (const auto line = lineWithin(buffer, 100)) {
    const json request = json::parse(*line, nullptr, false);
    if (!request.is_object()) continue;
    if (request.value("method", "") == "shutdown") {
      answer(request.value("id", json()), json::object());
      return 0;
    }
    if (next >= chunks.size()) return 0;
    std::cout << withId(chunks[next++], request.value("id", json()).dump()) << std::flush;
  }
  return 0;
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
  if (script == "replay") return replay(argc > 2 ? argv[2] : "");
  std::cout << "starting the host (log text, no protocol)\n";
  send({{"jsonrpc", "2.0"}, {"method", "ready"}, {"params", {{"version", "fake"}, {"protocol", 1}}}});
  std::string line;
  int jobs = 0;
  std::optional<json> held;  // "late": the id of the solveScenario request not answered yet
  while (std::getline(std::cin, line)) {
    const json request = json::parse(line, nullptr, false);
    if (!request.is_object()) continue;
    const json id = request.value("id", json());
    const std::string method = request.value("method", "");
    if (script == "late") {
      if (method == "solveScenario" && !held) {
        held = id;
        continue;
      }
      if (held) answer(*held, {{"id", "job1"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}});
      held.reset();
    }
    if (script == "ends" && method == "solveScenario") {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      answer(id, {{"id", "job1"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}});
      return 0;
    }
    if (script == "eager" && method == "solveScenario") {
      const std::string both =
          json{{"jsonrpc", "2.0"},
               {"id", id},
               {"result", {{"id", "job1"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}}}}
              .dump() +
          "\n" +
          json{{"jsonrpc", "2.0"},
               {"method", "jobStatus"},
               {"params", {{"id", "job1"}, {"status", "running"}, {"message", "Problem is running"}}}}
              .dump() +
          "\n";
      std::cout.flush();
      if (::write(STDOUT_FILENO, both.data(), both.size()) != static_cast<ssize_t>(both.size())) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      send({{"jsonrpc", "2.0"},
            {"method", "jobStatus"},
            {"params", {{"id", "job1"}, {"status", "solution"}, {"message", "Solution has been found"}}}});
      continue;
    }
    if (script == "dies") {
      std::fprintf(stderr, "fatal: crashed in %s\n", method.c_str());
      return 3;
    }
    if (script == "stubborn") continue;
    if (script == "mute") {
      if (method == "solveScenario")
        answer(id, {{"id", "job1"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}});
      std::fprintf(stderr, "protocol output closed\n");
      std::fflush(stderr);
      ::close(STDOUT_FILENO);
      sleepForever();
    }
    if (script == "flood") {
      const std::string chunk(64 * 1024, 'x');
      for (int i = 0; i < 1024 && std::cout.write(chunk.data(), static_cast<std::streamsize>(chunk.size())); ++i) {
      }
      std::cout.flush();
      sleepForever();
    }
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
