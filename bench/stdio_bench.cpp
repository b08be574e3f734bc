// Round trips of `version` per second over the real pipes of carvantaStdio:
// a writer keeps up to --window requests in flight while a reader takes the
// answers; then the same one request at a time for the latency.
//
//   stdio_bench [--requests N] [--window W] [--sequential M]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/e2e/stdioProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  long requests = 200000;
  long window = 1000;
  long sequential = 5000;
};

// Arguments are read in pairs: an unknown name is skipped with its value, and a last name without
// a value is ignored.
Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (name == "--requests")
      s.requests = value;
    else if (name == "--window")
      s.window = value;
    else if (name == "--sequential")
      s.sequential = value;
  }
  return s;
}

std::string request(long id) {
  return R"({"id":)" + std::to_string(id) +
         R"(,"method":"version"})"
         "\n";
}

// Writing and reading run on two threads because pipes hold a limited amount: one thread that
// wrote everything first could block while the host blocks on its unread answers.
double pipelined(e2e::StdioProcess& host, const Settings& s) {
  std::mutex mutex;
  std::condition_variable room;
  long answered = 0;
  const auto start = Clock::now();
  std::thread writer([&] {
    std::string batch;
    for (long id = 1; id <= s.requests;) {
      {
        std::unique_lock lock(mutex);
        // Room is checked once per batch, with `id` the next request to send. With a window of
        // 1000 and no answers yet, id 961 still passes and its batch runs to 1024.
        room.wait(lock, [&] { return id - answered <= s.window; });
      }
      batch.clear();
      const long last = std::min(s.requests, id + 63);
      for (; id <= last; ++id) batch += request(id);
      // Sent without the lock, so the reader can go on counting answers while this write blocks.
      host.sendRaw(batch);
    }
  });
  for (long i = 0; i < s.requests; ++i) {
    if (!host.readLine()) {
      std::fprintf(stderr, "the host stopped answering after %ld answers\n", i);
      // Exits the process outright; returning would destroy a writer thread that has not been
      // joined.
      std::exit(1);
    }
    std::lock_guard lock(mutex);
    // Answers are counted by line and their ids are not compared.
    ++answered;
    room.notify_one();
  }
  writer.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double sequential(e2e::StdioProcess& host, long count) {
  const auto start = Clock::now();
  for (long id = 1; id <= count; ++id) {
    host.sendRaw(request(id));
    if (!host.readLine()) std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  e2e::StdioProcess host;
  // The ready line has to be taken first, or the pipelined run would count it as an answer.
  if (!host.readLine()) {  // ready
    std::fprintf(stderr, "no ready notification:\n%s", host.stderrText().c_str());
    return 1;
  }
  const double seconds = pipelined(host, s);
  std::printf("pipelined version round trips: %ld in %.3f s = %.0f per second (window %ld)\n", s.requests, seconds,
              s.requests / seconds, s.window);
  const double oneByOne = sequential(host, s.sequential);
  std::printf("one at a time: %ld round trips in %.3f s = %.1f us each\n", s.sequential, oneByOne,
              oneByOne / s.sequential * 1e6);
  // Closing the input gives the host its end of input before the wait for its exit.
  host.closeInput();
  host.waitExit();
  return 0;
}
