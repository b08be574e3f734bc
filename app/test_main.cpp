// The app's tests run inside a QCoreApplication, as the code runs in the app,
// but without a display.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/base/async_testing.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  app::testing::settleAfterEachTest();
  return RUN_ALL_TESTS();
}
