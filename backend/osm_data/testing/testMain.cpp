// The main of the client's test programs: every program gets a private folder of
// its own (so that the configuration dump of one test never meets that of
// another, or the user's), no proxy variables, and its own log folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/paths.h"

int main(int argc, char** argv) {
  const std::filesystem::path home = base::makeTempDir("osm_data_test_");
  ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  ::setenv("CARV_LOG_DIR", (home / "logs").c_str(), 1);
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
    ::unsetenv(name);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
