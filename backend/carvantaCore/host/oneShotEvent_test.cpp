/*
 * Checks an event before and after it is set; the joins return only when both threads got past
 * wait(), whether they began waiting before or after set().
 */
#include "carvantaCore/host/oneShotEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace carvantaCore {
namespace {

TEST(OneShotEvent, WakesEveryWaiterAndStaysSet) {
  OneShotEvent event;
  EXPECT_FALSE(event.isSet());
  EXPECT_FALSE(event.waitFor(std::chrono::milliseconds(1)));
  std::thread a([&] { event.wait(); });
  std::thread b([&] { event.wait(); });
  event.set();
  event.set();  // a second setting changes nothing
  a.join();
  b.join();
  EXPECT_TRUE(event.isSet());
  EXPECT_TRUE(event.waitFor(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace carvantaCore
