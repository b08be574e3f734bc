#pragma once
// A small diagnostic log of opening files at start and of importing older files,
// for failures that leave no trace on the screen. Logging never disturbs the app:
// every failure of it is swallowed.
//
// The file is "app.log" in the per-user private folder (not in the shared
// temporary folder, where another user could plant a link or read it), created
// with mode 0600 and never opened through a symbolic link.
#include <filesystem>
#include <functional>
#include <string_view>

namespace app {

class AppLog {
 public:
  // The log kept in the folder that `folder` names; it is asked again after a
  // failed preparation.
  explicit AppLog(std::function<std::filesystem::path()> folder);
  ~AppLog();
  AppLog(const AppLog&) = delete;
  AppLog& operator=(const AppLog&) = delete;

  // Appends "<local time> <text>\n". At the first successful preparation in a run,
  // a log larger than kMaxSize bytes is started anew.
  void write(std::string_view text) noexcept;

  static constexpr long long kMaxSize = 1000000;

 private:
  bool prepare() noexcept;

  std::function<std::filesystem::path()> folder_;
  int fd_ = -1;
};

// The log line of the running app, in base::privateDir()/app.log.
void appLog(std::string_view text) noexcept;

}  // namespace app
