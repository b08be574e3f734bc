// The document and its files: opening, importing older files through the
// backend, generated scenarios, saving and the list of recent files.
#include <QStringList>
#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/model/left_out_parameters.h"
#include "app/modules/modules.h"

namespace app {
namespace {

constexpr const char* kRecent = "recentFiles";
constexpr std::size_t kRecentMax = 10;

}  // namespace

void AppState::open(Scenario scenario, std::optional<std::string> name, std::optional<std::string> path) {
  takeScenario(std::move(scenario));
  // The backend's reading of a left-out key is written out as the document is
  // opened; it changes nothing the backend solves, so the document still counts
  // as saved.
  writeLeftOutParameters(scenario_);
  ++coordinatesRevision;
  fileName = std::move(name);
  filePath = std::move(path);
  if (filePath) addRecent(*filePath);
  unsaved = false;
  ++editCount;
  solutions.clear();
  problemName.reset();
  const auto problems = scenario_.problems();
  for (const auto& p : problems)
    if (moduleFor(p.type())) {
      problemName = p.name();
      break;
    }
  if (!problemName && !problems.empty()) problemName = problems.front().name();
  const auto nodes = scenario_.nodes();
  selectedNode = nodes.empty() ? std::nullopt : std::optional<std::string>(nodes.front().id());
  nodeFilter.reset();
  selectedEdge.reset();
  edgeStart.reset();
  highlightedFlow.reset();
  highlightedRoute.reset();
  highlightedNode.reset();
  statusMessage.reset();
  drawingEdge = false;
  placing = false;
  checksShown = false;
  tab = DataTab::parameters;
}

void AppState::openScenario(Scenario scenario, std::optional<std::string> name, std::optional<std::string> path) {
  open(std::move(scenario), std::move(name), std::move(path));
  notify();
}

void AppState::openImported(JsonObject document, std::string name) {
  // The converter's answer is read by the same typed views as an opened file,
  // so it is checked as one: a broken answer fails here, not in a later read.
  checkScenarioTypes(document);
  open(Scenario(std::move(document)), std::move(name), std::nullopt);
  unsaved = true;
  notify();
}

void AppState::openGenerated(Scenario scenario) {
  open(std::move(scenario), std::nullopt, std::nullopt);
  unsaved = true;
  notify();
}

Task<std::pair<JsonObject, std::string>> AppState::convertOld(std::string fileName, std::string content) {
  const BackendPtr b = co_await getBackend();
  co_return co_await b->convert(fileName, content);
}

bool AppState::isOldFile(const std::string& path) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* old : {"tppx", "tspx", "clpx", "dlpx", "nwfx", "vrpx"})
    if (ext == old) return true;
  return false;
}

void AppState::saved(std::string name, std::string path) {
  fileName = std::move(name);
  filePath = path;
  addRecent(path);
  unsaved = false;
  notify();
}

std::vector<std::string> AppState::recentFiles() const {
  std::vector<std::string> files;
  for (const QString& f : preferences_.value(QLatin1String(kRecent)).toStringList()) files.push_back(f.toStdString());
  return files;
}

void AppState::addRecent(const std::string& path) {
  QStringList files{QString::fromStdString(path)};
  for (const std::string& f : recentFiles())
    if (f != path && static_cast<std::size_t>(files.size()) < kRecentMax) files.push_back(QString::fromStdString(f));
  preferences_.setValue(QLatin1String(kRecent), files);
  preferences_.sync();
}

void AppState::removeRecent(const std::string& path) {
  QStringList files;
  for (const std::string& f : recentFiles())
    if (f != path) files.push_back(QString::fromStdString(f));
  preferences_.setValue(QLatin1String(kRecent), files);
  preferences_.sync();
  notify();
}

void AppState::clearRecent() {
  preferences_.remove(QLatin1String(kRecent));
  preferences_.sync();
  notify();
}

Clock AppState::clock() const { return Clock(scenario_.timeUnit()); }

}  // namespace app
