// The framed message pipe: values cross unchanged and whole, also from several
// threads at once; the end of the pipe and broken frames are reported.
#include "carvantaCore/jobs/pipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cmath>
#include <thread>
#include <vector>

namespace carvantaCore {
namespace {

using base::Json;
using namespace std::chrono_literals;

TEST(Pipe, ValuesCrossUnchanged) {
  auto [a, b] = MessagePipe::createPair();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would change if integers
  // travelled as reals.
  const std::vector<Json> values{
      Json::array({"job-1", "tsp", Json{{"n", 3}, {"x", 0.1}, {"big", 9007199254740993LL}, {"neg", -0.0}}}),
      Json::array({"log", "info", "test", "\xc3\xa4\xe2\x82\xac line\nwith break"}),
      Json::array({"done", "id", Json{{"isSolution", true}, {"objVal", nullptr}, {"results", Json::object()}}}),
      Json(nullptr), Json::array({1, 2.0, "2", false})};
  for (const Json& v : values) a.send(v);
  for (const Json& v : values) {
    ASSERT_TRUE(b.poll(5s));
    Json got = b.receive();
    EXPECT_EQ(got, v);
    EXPECT_EQ(got.dump(), v.dump());  // integers stay integers, reals reals, order kept
  }
  // Tested apart from the list above, because NaN is not equal to itself and the comparison there
  // would fail.
  a.send(Json::array({std::nan(""), INFINITY}));
  Json special = b.receive();
  EXPECT_TRUE(std::isnan(special[0].get<double>()));
  EXPECT_TRUE(std::isinf(special[1].get<double>()));
}

TEST(Pipe, PollWaitsForAWholeMessage) {
  auto [a, b] = MessagePipe::createPair();
  EXPECT_FALSE(b.poll(50ms));
  // Half a frame is not a message yet.
  const char header[8] = {0, 0, 0, 0, 0, 0, 0, 2};
  ASSERT_EQ(::send(a.fd(), header, 8, 0), 8);
  ASSERT_EQ(::send(a.fd(), "[", 1, 0), 1);
  EXPECT_FALSE(b.poll(50ms));
  ASSERT_EQ(::send(a.fd(), "]", 1, 0), 1);
  EXPECT_TRUE(b.poll(1s));
  EXPECT_EQ(b.receive(), Json::array());
}

TEST(Pipe, EndOfPipe) {
  auto [a, b] = MessagePipe::createPair();
  a.send(Json::array({"last"}));
  a.close();
  EXPECT_TRUE(b.poll(1s));
  EXPECT_EQ(b.receive(), Json::array({"last"}));  // what was sent before still arrives
  // True although no message is left: the end of the pipe also ends the wait, and receive() then
  // reports it.
  EXPECT_TRUE(b.poll(1s));
  EXPECT_THROW(b.receive(), PipeClosed);
  EXPECT_THROW(b.send(Json::array({"x"})), PipeClosed);
}

TEST(Pipe, BrokenFramesAreErrors) {
  {
    auto [a, b] = MessagePipe::createPair();
    // The leading 0xff makes the length far larger than MAX_MESSAGE_BYTES, so the header alone is
    // enough for the error, already in poll().
    const unsigned char huge[8] = {0xff, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(::send(a.fd(), huge, 8, 0), 8);
    EXPECT_THROW(b.poll(1s), PipeError);
  }
  {
    auto [a, b] = MessagePipe::createPair();
    // The length matches the three bytes sent, so the framing is right and it is the JSON parser
    // that refuses the body.
    const char header[8] = {0, 0, 0, 0, 0, 0, 0, 3};
    ASSERT_EQ(::send(a.fd(), header, 8, 0), 8);
    ASSERT_EQ(::send(a.fd(), "{x}", 3, 0), 3);
    EXPECT_THROW(b.receive(), PipeError);
  }
  {
    // The other end ends in the middle of a message.
    auto [a, b] = MessagePipe::createPair();
    // Announces 256 bytes of which none follow; receive() must report the end instead of waiting
    // for them.
    const char header[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    ASSERT_EQ(::send(a.fd(), header, 8, 0), 8);
    a.close();
    EXPECT_THROW(b.receive(), PipeClosed);
  }
}

TEST(Pipe, LargeMessages) {
  auto [a, b] = MessagePipe::createPair();
  Json big = Json::array();
  for (int i = 0; i < 300000; ++i) big.push_back(i * 0.5);
  // Sends from a thread of its own, because the text is larger than a socket usually buffers:
  // send() blocks until this thread reads. The binding is captured as `&a = a`, since C++17 does
  // not let a lambda capture a structured binding directly.
  std::thread sender([&, &a = a] {
    a.send(big);
    a.send(Json::array({"after"}));
  });
  EXPECT_EQ(b.receive(), big);
  EXPECT_EQ(b.receive(), Json::array({"after"}));
  sender.join();
}

TEST(Pipe, MessagesOfSeveralThreadsNeverMix) {
  auto [a, b] = MessagePipe::createPair();
  // Eight senders with 300 messages each share one end, so 2400 messages compete for its lock.
  constexpr int THREADS = 8, COUNT = 300;
  std::vector<std::thread> senders;
  for (int t = 0; t < THREADS; ++t)
    senders.emplace_back([&, t, &a = a] {
      // Length and letter follow from the thread and the index: message 200 of thread 2 is 7400 %
      // 5000 = 2400 times 'c'. The reader can thus compute the expected text, and a foreign byte
      // would show.
      for (int i = 0; i < COUNT; ++i)
        a.send(Json::array({t, i, std::string(static_cast<std::size_t>(i * 37 % 5000), 'a' + t)}));
    });
  // The next index due from each thread. Threads may interleave in any order, but the messages of
  // one thread must arrive in the order sent.
  std::vector<int> next(THREADS, 0);
  for (int n = 0; n < THREADS * COUNT; ++n) {
    ASSERT_TRUE(b.poll(60s));
    Json m = b.receive();
    const int t = m[0].get<int>(), i = m[1].get<int>();
    ASSERT_EQ(i, next[t]) << "thread " << t;
    ASSERT_EQ(m[2].get<std::string>(), std::string(static_cast<std::size_t>(i * 37 % 5000), 'a' + t));
    ++next[t];
  }
  for (auto& s : senders) s.join();
}

}  // namespace
}  // namespace carvantaCore
