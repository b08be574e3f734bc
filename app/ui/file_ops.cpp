#include "app/ui/file_ops.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/ui/messages.h"

namespace app {

namespace fileGroups {
const FileGroup& scenario() {
  static const FileGroup group{"Carvanta", {"crva"}, "com.carvanta.studio.crva"};
  return group;
}
const FileGroup& solution() {
  static const FileGroup group{"Carvanta-Lösung", {"crvs"}, "com.carvanta.studio.crvs"};
  return group;
}
const FileGroup& legacy() {
  static const FileGroup group{
      "Carvanta (alt)",
      {"tppx", "tspx", "clpx", "dlpx", "nwfx", "vrpx", "TPPX", "TSPX", "CLPX", "DLPX", "NWFX", "VRPX"},
      ""};
  return group;
}
const FileGroup& workbook() {
  static const FileGroup group{"Excel", {"xlsx"}, ""};
  return group;
}
}  // namespace fileGroups

namespace {

bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

std::string lastComponent(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string baseName(AppState& state) {
  std::string name = state.fileName ? *state.fileName : state.scenario().id();
  static constexpr std::string_view kScenario = ".crva";
  if (name.size() >= kScenario.size() && name.ends_with(kScenario)) name.resize(name.size() - kScenario.size());
  return name;
}

JsonObject fileArgument(const std::string& file) {
  JsonObject args;
  args.set("file", file);
  return args;
}

}  // namespace

void writeFileSafely(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
  if (file.write(bytes) != bytes.size()) {
    const std::string why = file.errorString().toStdString();
    file.cancelWriting();
    throw std::runtime_error(why);
  }
  if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
}

FileOps::FileOps(QWidget* context, AppState& state, std::shared_ptr<FileDialogs> dialogs, FileWriter writer)
    : context_(context), state_(&state), dialogs_(std::move(dialogs)), writer_(std::move(writer)) {}

std::string FileOps::withExtension(std::string path, std::string_view extension) {
  const std::string tail = "." + std::string(extension);
  while (endsWithNoCase(path, tail)) path.resize(path.size() - tail.size());
  return path + tail;
}

std::string FileOps::scenarioName(AppState& state) {
  return state.fileName ? *state.fileName : state.scenario().id() + ".crva";
}

std::string FileOps::solutionName(AppState& state) { return baseName(state) + ".crvs"; }

std::string FileOps::workbookName(AppState& state) {
  std::string part = state.problemName.value_or("");
  for (char& c : part)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  const auto first = part.find_first_not_of(" \t\r\n");
  part = first == std::string::npos ? std::string() : part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1);
  return part.empty() ? baseName(state) + ".xlsx" : baseName(state) + " - " + part + ".xlsx";
}

Task<std::optional<std::string>> FileOps::writeBytes(FileOps ops, QByteArray bytes, std::string suggested,
                                                     FileGroup group, std::optional<std::string> path) {
  std::optional<std::string> target = path;
  if (!target) {
    const std::optional<std::string> chosen = co_await ops.dialogs_->saveFile(ops.context_, group, suggested);
    if (!chosen) co_return std::nullopt;
    target = withExtension(*chosen, group.extensions.front());
    // The dialog asked about the chosen name only; the extension may name another file.
    const bool another = *target != *chosen && QFileInfo::exists(QString::fromStdString(*target));
    if (another) {
      const bool replace = co_await ops.dialogs_->confirmReplace(ops.context_, *target);
      if (!replace) co_return std::nullopt;
    }
  } else {
    target = withExtension(*target, group.extensions.front());
  }
  std::optional<std::string> failure;
  try {
    ops.writer_(*target, bytes);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure) co_return target;
  co_await showError(ops.context_, ops.state_->strings(), *failure);
  co_return std::nullopt;
}

Task<void> FileOps::save(FileOps ops, bool saveAs) {
  AppState& state = *ops.state_;
  const std::string text = state.scenario().toText();
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  std::optional<std::string> target = saveAs ? std::nullopt : state.filePath;
  std::optional<std::string> written =
      co_await writeBytes(ops, bytes, scenarioName(state), fileGroups::scenario(), target);
  if (!written) co_return;
  state.saved(lastComponent(*written), *written);
  showNote(ops.context_, state.strings().call("ui.saved", fileArgument(*state.fileName)));
}

}  // namespace app
