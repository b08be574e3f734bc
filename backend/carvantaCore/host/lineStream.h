#pragma once
// Lines of the protocol streams. A line ends at a line feed, a carriage return
// followed by a line feed, or a lone carriage return; lines have no length limit.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace carvantaCore {

// Cuts a byte stream, fed in chunks of any size, into lines (line ends removed).
class LineSplitter {
 public:
  void feed(std::string_view chunk);
  // The end of the input: a last line without line end becomes a line.
  void finish();
  bool hasLine() const { return !lines_.empty(); }
  std::string takeLine();

 private:
  std::string partial_;
  std::deque<std::string> lines_;
  bool afterCarriageReturn_ = false;
};

// Reads lines from a file descriptor that it does not own. Used by one thread.
class FdLineReader {
 public:
  explicit FdLineReader(int fd) : fd_(fd) {}
  // The next line; false at the end of the input. Throws std::system_error on a read failure.
  bool readLine(std::string& line);

 private:
  int fd_;
  bool ended_ = false;
  LineSplitter splitter_;
};

// The protocol output: one whole line per call, flushed before the call returns.
class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Writes text and a line end; throws std::system_error when that fails.
  virtual void writeLine(std::string_view text) = 0;
  // Writes the pieces one after another as one line. This one joins them first;
  // a writer to a file writes them as they are.
  virtual void writeLinePieces(const std::vector<std::string>& pieces);
};

// Writes to a file descriptor that it owns (closed by the destructor).
class FdLineWriter : public LineWriter {
 public:
  explicit FdLineWriter(int fd) : fd_(fd) {}
  ~FdLineWriter() override;
  FdLineWriter(const FdLineWriter&) = delete;
  FdLineWriter& operator=(const FdLineWriter&) = delete;
  void writeLine(std::string_view text) override;
  void writeLinePieces(const std::vector<std::string>& pieces) override;

 private:
  int fd_;
};

}  // namespace carvantaCore
