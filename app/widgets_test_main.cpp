// The tests of the app library run inside a QApplication on Qt's offscreen
// platform, with a private folder (and so an app log) of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/base/async_testing.h"

int main(int argc, char** argv) {
  std::string runtime = (std::filesystem::temp_directory_path() / "app_widgets_XXXXXX").string();
  if (!::mkdtemp(runtime.data())) return 2;
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int code;
  {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    app::testing::settleAfterEachTest();
    code = RUN_ALL_TESTS();
  }
  std::filesystem::remove_all(runtime);
  return code;
}
