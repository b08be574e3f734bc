// The main window's test on a real X server (run under xvfb-run): the platform
// is the one the environment names, the private folder the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string runtime = (std::filesystem::temp_directory_path() / "app_window_XXXXXX").string();
  if (!::mkdtemp(runtime.data())) return 2;
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("CARV_TILE_URL", "", 0);  // no tiles from outside unless the caller names a server
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 77;
  }
  int code;
  {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    code = RUN_ALL_TESTS();
  }
  std::filesystem::remove_all(runtime);
  return code;
}
