/*
 * Turns JSON values into length-prefixed frames on a stream socket and back. A sender builds the
 * complete frame first and writes it under the lock, looping over partial writes. On the other
 * side, received bytes gather in an inbox until the header and the announced body are there; both
 * polling and receiving fill it through the same read step. Frames already in the inbox are
 * delivered before the end of the pipe is reported.
 */
#include "carvantaCore/jobs/pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace carvantaCore {

namespace {

constexpr std::size_t HEADER_BYTES = 8;

// Reads errno, so it must be called before anything else can change it.
std::string osError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Needs at least HEADER_BYTES in the buffer. The bytes 0 0 0 0 0 0 1 0 give 256; the cast to
// unsigned keeps bytes from 0x80 on from being extended with sign bits.
std::uint64_t readHeader(const std::string& buffer) {
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < HEADER_BYTES; ++i) length = (length << 8) | static_cast<unsigned char>(buffer[i]);
  return length;
}

}  // namespace

MessagePipe::MessagePipe(int fd) : fd_(fd) {}

// The source gets -1, so its destructor does not close the descriptor now owned here, and a fresh
// mutex, so its lock pointer is never null.
MessagePipe::MessagePipe(MessagePipe&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      sendLock_(std::exchange(other.sendLock_, std::make_unique<std::mutex>())),
      inbox_(std::move(other.inbox_)),
      atEnd_(other.atEnd_) {}

MessagePipe& MessagePipe::operator=(MessagePipe&& other) noexcept {
  if (this != &other) {
    // Releases the descriptor held so far, which would leak if it were simply overwritten.
    close();
    fd_ = std::exchange(other.fd_, -1);
    sendLock_ = std::exchange(other.sendLock_, std::make_unique<std::mutex>());
    inbox_ = std::move(other.inbox_);
    atEnd_ = other.atEnd_;
  }
  return *this;
}

MessagePipe::~MessagePipe() { close(); }

std::pair<MessagePipe, MessagePipe> MessagePipe::createPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw PipeError(osError("socketpair"));
  return {MessagePipe(fds[0]), MessagePipe(fds[1])};
}

void MessagePipe::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  inbox_.clear();
  atEnd_ = true;
}

void MessagePipe::send(const base::Json& message) { send(message, std::chrono::milliseconds(-1), {}); }

bool MessagePipe::send(const base::Json& message, std::chrono::milliseconds step,
                       const std::function<bool()>& keepWaiting) {
  const std::string text = base::writeProtocol(message);
  std::string frame(HEADER_BYTES, '\0');
  std::uint64_t length = text.size();
  // Fills the header from its last byte backwards: a length of 300 puts 0x2c in the last byte and
  // 0x01 before it.
  for (std::size_t i = HEADER_BYTES; i-- > 0; length >>= 8) frame[i] = static_cast<char>(length & 0xff);
  frame += text;

  std::lock_guard lock(*sendLock_);
  if (fd_ < 0) throw PipeClosed("pipe is closed");
  // MSG_NOSIGNAL turns a vanished receiver into EPIPE instead of a SIGPIPE that would end the
  // process. Without keepWaiting the call may block; with it, a full pipe comes back as EAGAIN.
  const int flags = MSG_NOSIGNAL | (keepWaiting ? MSG_DONTWAIT : 0);
  std::size_t done = 0;
  while (done < frame.size()) {
    ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, flags);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE || errno == ECONNRESET) throw PipeClosed("end of pipe");
      if (keepWaiting && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(step.count()));
        if (ready < 0 && errno != EINTR) throw PipeError(osError("poll"));
        // Asked only after a whole step without room; when room appears or a signal interrupts,
        // the loop simply tries again.
        if (ready == 0 && !keepWaiting()) return false;
        continue;
      }
      throw PipeError(osError("send"));
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool MessagePipe::frameReady() const {
  // Subtracts from the inbox size instead of adding to the announced length, which could overflow
  // for a huge header.
  return inbox_.size() >= HEADER_BYTES && inbox_.size() - HEADER_BYTES >= readHeader(inbox_);
}

void MessagePipe::readSome(int timeoutMs) {
  if (fd_ < 0) {
    atEnd_ = true;
    return;
  }
  pollfd p{fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs);
  if (ready < 0) {
    // An interrupted wait counts as nothing read; both callers loop and check their conditions
    // again.
    if (errno == EINTR) return;
    throw PipeError(osError("poll"));
  }
  if (ready == 0) return;
  std::array<char, 65536> chunk;
  ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
  if (n > 0) {
    inbox_.append(chunk.data(), static_cast<std::size_t>(n));
    // Checked as soon as the header is there, so an absurd length fails at once instead of making
    // the reader wait for and store its body.
    if (inbox_.size() >= HEADER_BYTES && readHeader(inbox_) > MAX_MESSAGE_BYTES)
      throw PipeError("broken message frame (length " + std::to_string(readHeader(inbox_)) + ")");
  } else if (n == 0 || errno == ECONNRESET) {
    atEnd_ = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    throw PipeError(osError("recv"));
  }
}

bool MessagePipe::poll(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!frameReady() && !atEnd_) {
    // Recomputed in each round, so a message that trickles in cannot stretch the wait beyond the
    // timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    readSome(static_cast<int>(left.count()));
  }
  return true;
}

base::Json MessagePipe::receive() {
  while (!frameReady()) {
    // Looked at only when no whole frame is left; an incomplete rest at the end of the pipe is
    // reported as closed.
    if (atEnd_) throw PipeClosed("end of pipe");
    readSome(-1);
  }
  const std::size_t length = readHeader(inbox_);
  // Only a view into the inbox, so the frame may be erased only after parsing.
  std::string_view body(inbox_.data() + HEADER_BYTES, length);
  base::Json message;
  try {
    message = base::parseJson(body);
  } catch (const std::exception& e) {
    // Drops the broken frame too; otherwise the next receive() would meet it again instead of the
    // message behind it.
    inbox_.erase(0, HEADER_BYTES + length);
    throw PipeError(std::string("broken message: ") + e.what());
  }
  inbox_.erase(0, HEADER_BYTES + length);
  return message;
}

}  // namespace carvantaCore
