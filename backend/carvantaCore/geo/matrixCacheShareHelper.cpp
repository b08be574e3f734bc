// A process of its own on a shared cache file: writes and reads back entries
// under its own keys and reads the keys of the other processes. Prints every
// warning and every wrong read, and exits with 1 when there was any.
//   matrixCacheShareHelper FILE ID ITERATIONS
#include <iostream>
#include <string>

#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/matrixCache.h"

namespace {

class CountingLogger : public carvantaCore::Logger {
 public:
  void debug(std::string_view, std::string_view) override {}
  void info(std::string_view, std::string_view) override {}
  void warning(std::string_view module, std::string_view message) override {
    ++count;
    std::cout << module << " - " << message << "\n";
  }
  void error(std::string_view module, std::string_view message) override { warning(module, message); }
  int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: matrixCacheShareHelper FILE ID ITERATIONS\n";
    return 2;
  }
  const std::string file = argv[1], id = argv[2];
  const int iterations = std::stoi(argv[3]);
  CountingLogger log;
  carvantaCore::MatrixCacheOptions options;
  options.logger = &log;
  int wrong = 0;
  try {
    carvantaCore::MatrixCache cache(file, options);
    base::Json rows = base::Json::array();
    for (int i = 0; i < 40; ++i) rows.push_back(base::Json::array({i * 1.5, i * 2.5, i * 3.5}));
    for (int i = 0; i < iterations; ++i) {
      std::string key = id + "-" + std::to_string(i);
      base::Json value = {{"distances", rows}, {"owner", id}, {"i", i}};
      cache.put(key, value);
      std::optional<base::Json> back = cache.get(key);
      if (!back || *back != value) {
        ++wrong;
        std::cout << "wrong read of " << key << "\n";
      }
      cache.get("shared-" + std::to_string(i % 7));
      if (i % 3 == 0) cache.put("shared-" + std::to_string(i % 7), value);
    }
  } catch (const std::exception& e) {
    std::cout << "failed: " << e.what() << "\n";
    return 1;
  }
  return log.count == 0 && wrong == 0 ? 0 : 1;
}
