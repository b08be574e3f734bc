/*
 * Routes calls by name in both directions: deliver() passes a host call to the app's handler of
 * the channel, while invoke() looks up a host handler by channel and method.
 */
#include "app/host_bridge.h"

namespace app {

void HostBridge::deliver(const std::string& channel, const std::string& method, const Json& arguments) const {
  auto it = appHandlers_.find(channel);
  if (it != appHandlers_.end()) it->second(method, arguments);
}

void ChannelHost::handle(const std::string& channel, const std::string& method, HostHandler handler) {
  handlers_[{channel, method}] = std::move(handler);
}

Task<Json> ChannelHost::invoke(std::string channel, std::string method, Json arguments) {
  auto it = handlers_.find({channel, method});
  if (it == handlers_.end())
    return failed<Json>(std::make_exception_ptr(HostCallError("no handler of " + method + " on " + channel)));
  // The handler runs at once, inside invoke(); what it throws ends up in the returned task, not
  // with the caller directly.
  try {
    return app::ready(it->second(arguments));
  } catch (...) {
    return failed<Json>(std::current_exception());
  }
}

}  // namespace app
