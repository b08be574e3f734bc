#pragma once
// The duplex message pipe between the host and one solver process.
//
// A stream socket pair (AF_UNIX, close-on-exec). Every message is one JSON value
// framed as an 8-byte big-endian length followed by its protocol text; it is sent
// whole under a lock, so messages of several threads never mix, and received whole
// in the order of sending. The receiving side is used by one thread only.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/json.h"

namespace carvantaCore {

// An operating-system failure of the pipe, or a message that breaks the framing.
class PipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The other end has been closed (or its process has gone).
class PipeClosed : public PipeError {
 public:
  using PipeError::PipeError;
};

class MessagePipe {
 public:
  // Frames above this size are refused as broken: no real message comes near it.
  static constexpr std::size_t MAX_MESSAGE_BYTES = std::size_t{1} << 30;

  MessagePipe() = default;
  explicit MessagePipe(int fd);  // takes ownership of a connected stream socket
  MessagePipe(MessagePipe&& other) noexcept;
  MessagePipe& operator=(MessagePipe&& other) noexcept;
  MessagePipe(const MessagePipe&) = delete;
  MessagePipe& operator=(const MessagePipe&) = delete;
  ~MessagePipe();

  // Two connected ends; both descriptors are close-on-exec.
  static std::pair<MessagePipe, MessagePipe> createPair();

  bool valid() const noexcept { return fd_ >= 0; }
  int fd() const noexcept { return fd_; }

  // Sends one message whole. Safe to call from several threads at once.
  // Throws PipeClosed when the other end is gone, PipeError on other failures.
  void send(const base::Json& message);
  // The same for a receiver that may not read: while the message does not fit
  // into the pipe, asks `keepWaiting` after every `step` and gives up (false) when
  // it says no. A message given up may have been sent in part, which leaves the
  // pipe useless.
  bool send(const base::Json& message, std::chrono::milliseconds step, const std::function<bool()>& keepWaiting);

  // Waits up to `timeout` until a whole message can be received or the end of
  // the pipe has been reached (receive() then throws PipeClosed).
  bool poll(std::chrono::milliseconds timeout);

  // The next message; blocks until it is complete. Throws PipeClosed at the end
  // of the pipe and PipeError on a failure or a broken frame.
  base::Json receive();

  // Closes this end; the other end then sees the end of the pipe.
  void close() noexcept;

 private:
  bool frameReady() const;
  // Reads what is available within timeoutMs (-1: wait without limit).
  void readSome(int timeoutMs);

  int fd_ = -1;
  std::unique_ptr<std::mutex> sendLock_ = std::make_unique<std::mutex>();
  std::string inbox_;
  bool atEnd_ = false;
};

}  // namespace carvantaCore
