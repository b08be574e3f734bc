/*
 * Turns bytes from a descriptor into lines and lines back into bytes. The reader feeds each chunk
 * to its splitter until a line is queued or the input ends; the splitter carries an unfinished
 * line and a pending carriage return from chunk to chunk. The writer passes the text and the line
 * end to the system without a buffer of its own. Nothing here locks, so calls on one object must
 * not overlap.
 */
#include "carvantaCore/host/lineStream.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace carvantaCore {

void LineSplitter::feed(std::string_view chunk) {
  std::size_t start = 0;
  // A line is queued at its carriage return without waiting for the next chunk. For "a\r" and then
  // "\nb", the first call queues "a" and sets the flag; the second skips the line feed, which
  // would otherwise add an empty line, and keeps "b" as partial.
  if (afterCarriageReturn_ && !chunk.empty()) {
    afterCarriageReturn_ = false;
    if (chunk.front() == '\n') start = 1;  // the second half of a CR LF cut between two chunks
  }
  for (std::size_t i = start; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (c != '\n' && c != '\r') continue;
    partial_.append(chunk.substr(start, i - start));
    lines_.push_back(std::move(partial_));
    partial_.clear();
    if (c == '\r') {
      if (i + 1 == chunk.size()) {
        afterCarriageReturn_ = true;
      } else if (chunk[i + 1] == '\n') {
        ++i;
      }
    }
    start = i + 1;
  }
  partial_.append(chunk.substr(std::min(start, chunk.size())));
}

void LineSplitter::finish() {
  afterCarriageReturn_ = false;
  if (!partial_.empty()) {
    lines_.push_back(std::move(partial_));
    partial_.clear();
  }
}

// The caller checks hasLine() first: front() of an empty queue is undefined.
std::string LineSplitter::takeLine() {
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

bool FdLineReader::readLine(std::string& line) {
  char buffer[65536];
  while (!splitter_.hasLine()) {
    if (ended_) return false;
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read of the protocol input");
    }
    // finish() may queue a last line, so the loop condition is tested again before ended_ makes
    // the call return false.
    if (n == 0) {
      ended_ = true;
      splitter_.finish();
    } else {
      splitter_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  line = splitter_.takeLine();
  return true;
}

FdLineWriter::~FdLineWriter() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

const char LINE_END = '\n';

// Writes all of parts to fd, however the system splits the writes.
void writeAll(int fd, std::vector<iovec>& parts) {
  iovec* next = parts.data();
  std::size_t count = parts.size();
  while (count > 0) {
    const ssize_t n = ::writev(fd, next, static_cast<int>(std::min<std::size_t>(count, IOV_MAX)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write of the protocol output");
    }
    auto done = static_cast<std::size_t>(n);
    // Skips the parts that are fully written, empty ones included, and trims the one cut in the
    // middle. With parts of 5 and 1 bytes, n = 3 leaves 2 bytes of the first; n = 5 goes on with
    // the second.
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}

}  // namespace

void LineWriter::writeLinePieces(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces) text += piece;
  writeLine(text);
}

void FdLineWriter::writeLine(std::string_view text) {
  std::vector<iovec> parts = {{const_cast<char*>(text.data()), text.size()},
                              {const_cast<char*>(&LINE_END), 1}};
  writeAll(fd_, parts);
}

void FdLineWriter::writeLinePieces(const std::vector<std::string>& pieces) {
  std::vector<iovec> parts;
  parts.reserve(pieces.size() + 1);
  for (const auto& piece : pieces) parts.push_back({const_cast<char*>(piece.data()), piece.size()});
  parts.push_back({const_cast<char*>(&LINE_END), 1});
  writeAll(fd_, parts);
}

}  // namespace carvantaCore
