#pragma once
// The named channels between the app and a native host ("carvanta/files",
// "carvanta/menu", "carvanta/window"). The app calls the host's methods through
// invoke(); a method the host does not handle fails, and the app goes on without
// it. The host calls the app's handlers through deliver().
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/base/async.h"
#include "app/base/json_value.h"
#include "base/errors.h"

namespace app {

// A call on a channel that the host does not answer.
class HostCallError : public base::StatusError {
 public:
  explicit HostCallError(const std::string& message) : base::StatusError(message, 501) {}
};

class HostBridge {
 public:
  using Handler = std::function<void(const std::string& method, const Json& arguments)>;

  virtual ~HostBridge() = default;

  // A call of the app on the host; its result, or HostCallError when the host has
  // no handler for the channel and method.
  virtual Task<Json> invoke(std::string channel, std::string method, Json arguments) = 0;

  // The app's handler of calls from the host on a channel (one per channel).
  void setAppHandler(const std::string& channel, Handler handler) { appHandlers_[channel] = std::move(handler); }
  // A call of the host on the app; ignored when the app has no handler for it.
  void deliver(const std::string& channel, const std::string& method, const Json& arguments) const;

 private:
  std::map<std::string, Handler> appHandlers_;
};

// A host with handlers of its own for some methods; every other call fails.
class ChannelHost : public HostBridge {
 public:
  using HostHandler = std::function<Json(const Json& arguments)>;
  void handle(const std::string& channel, const std::string& method, HostHandler handler);
  Task<Json> invoke(std::string channel, std::string method, Json arguments) override;

 private:
  std::map<std::pair<std::string, std::string>, HostHandler> handlers_;
};

}  // namespace app
