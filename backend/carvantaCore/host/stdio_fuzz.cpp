// Fuzz target of the line server: the input is cut into lines as the protocol
// input would be, and every line goes through the parser and the dispatcher
// against a core facade whose services are not available.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "carvantaCore/host/core.h"
#include "carvantaCore/host/lineStream.h"
#include "carvantaCore/host/stdio.h"

namespace {

class DiscardingWriter : public carvantaCore::LineWriter {
 public:
  void writeLine(std::string_view) override {}
};

// No solver processes (maxProblems 0), no web-service configuration, no cache file.
carvantaCore::CoreOptions quietCore() {
  carvantaCore::CoreOptions options;
  options.conf = base::Json{{"maxProblems", 0}, {"matrixCache", false}};
  return options;
}

struct Harness {
  DiscardingWriter out;
  carvantaCore::CarvantaCore core{quietCore()};
  carvantaCore::StdioServer server{out};
  Harness() { server.setCore(&core); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte picks the chunk size, so that line ends cut between reads are covered too.
  const std::size_t chunk = size == 0 ? 1 : 1 + static_cast<std::uint8_t>(input.front()) % 64;
  carvantaCore::LineSplitter splitter;
  for (std::size_t i = 0; i < input.size(); i += chunk) {
    splitter.feed(input.substr(i, chunk));
    while (splitter.hasLine()) harness->server.handleLine(splitter.takeLine());
  }
  splitter.finish();
  while (splitter.hasLine()) harness->server.handleLine(splitter.takeLine());
  harness->server.waitIdle();
  return 0;
}
