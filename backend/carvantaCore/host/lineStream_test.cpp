/*
 * Tests the splitter on its own with many line ends and chunk sizes, then the reader and the
 * writer together over a real pipe. Pipe owns both descriptors until a test hands one over and
 * marks it with -1.
 */
#include "carvantaCore/host/lineStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace carvantaCore {
namespace {

std::vector<std::string> splitInChunks(const std::string& text, std::size_t chunk) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < text.size(); i += chunk) {
    splitter.feed(std::string_view(text).substr(i, chunk));
    while (splitter.hasLine()) lines.push_back(splitter.takeLine());
  }
  splitter.finish();
  while (splitter.hasLine()) lines.push_back(splitter.takeLine());
  return lines;
}

TEST(LineSplitter, LineEndsInEveryChunking) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"a\nb\n", Lines{"a", "b"}},
      {"a\r\nb\r\n", Lines{"a", "b"}},
      {"a\rb\r", Lines{"a", "b"}},
      {"a\r\rb", Lines{"a", "", "b"}},
      {"a\n\r\nb", Lines{"a", "", "b"}},
      {"last without end", Lines{"last without end"}},
      {"\n\n", Lines{"", ""}},
      {"", Lines{}},
      {"x\r", Lines{"x"}},
  };
  for (const auto& [text, expected] : cases) {
    // Size 1 cuts every CR LF in two, while 1000 passes each text whole; the lines must be the
    // same.
    for (std::size_t chunk : {1u, 2u, 3u, 1000u}) {
      EXPECT_EQ(splitInChunks(text, chunk), expected) << testing::PrintToString(text) << " chunk " << chunk;
    }
  }
}

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

TEST(FdLines, ALineLargerThanThePipeTravelsWhole) {
  Pipe pipe;
  const std::string big(3 * 1024 * 1024, 'x');
  // More pieces than one system call takes, of every size, some of them empty.
  std::vector<std::string> pieces;
  std::string joined;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Piece 7 is empty and piece 8 is nine times 'i', so a lost, repeated or misplaced part
    // changes the joined text.
    pieces.emplace_back(i % 7 == 0 ? 0 : i % 500 + 1, static_cast<char>('a' + i % 26));
    joined += pieces.back();
  }
  // The pipe holds less than the big line, so the writer blocks until someone reads; it needs a
  // thread of its own.
  std::thread writer([&] {
    FdLineWriter out(pipe.write);
    pipe.write = -1;  // owned by the writer now
    out.writeLine(big);
    out.writeLinePieces(pieces);
    // No pieces still make a line: only the line end is written, and the reader returns "".
    out.writeLinePieces({});
    out.writeLine("last");
  });
  FdLineReader in(pipe.read);
  std::string line;
  ASSERT_TRUE(in.readLine(line));
  EXPECT_EQ(line.size(), big.size());
  EXPECT_EQ(line, big);
  ASSERT_TRUE(in.readLine(line));
  EXPECT_EQ(line.size(), joined.size());
  EXPECT_EQ(line, joined);
  ASSERT_TRUE(in.readLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(in.readLine(line));
  EXPECT_EQ(line, "last");
  writer.join();
  // The writer closed its descriptor when the thread's function ended. With a write end still
  // open, this read would block instead of reporting the end.
  EXPECT_FALSE(in.readLine(line));
}

TEST(FdLines, WritingToAClosedPipeThrows) {
  Pipe pipe;
  ::close(pipe.read);
  // Keeps the destructor from closing a descriptor number that is already closed.
  pipe.read = -1;
  FdLineWriter out(pipe.write);
  pipe.write = -1;
  // SIGPIPE is ignored by the program; here it is blocked for the test's thread.
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, &old);
  EXPECT_THROW(out.writeLine("x"), std::system_error);
  struct timespec zero {};
  // With the signal still pending, restoring the mask would deliver it and by default end the test
  // program. The zero time-out keeps this call from blocking.
  sigtimedwait(&set, nullptr, &zero);  // consume the pending SIGPIPE
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace
}  // namespace carvantaCore
