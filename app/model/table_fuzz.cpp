// Fuzzes the table text layer and the paste analysis: no pasted text may crash
// parseTable, parseNumber or a TableImport and its check, parsed rows are all
// of one width, and a check names only rows of the table.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/model/table_io.h"

namespace {

// Both language states load this scenario. The four problem names must match the list in the entry
// point, which selects one by name for each input.
const char* kDoc = R"({"format": "carvanta", "units": {"time": "min"},
"nodes": [{"id": "N1", "name": "Berlin", "coordinates": [52.5, 13.4], "roles": ["supplier"], "supply": 4},
          {"id": "N2", "name": "Potsdam", "coordinates": [52.4, 13.0], "roles": ["customer"], "timeWindow": [480, null]}],
"networks": {"Road": {"directed": false, "edges": [{"from": "N1", "to": "N2"}]}},
"problems": [{"name": "tpp", "type": "tpp", "parameters": {}},
             {"name": "vrp", "type": "vrp", "parameters": {"useTimeWindows": true}},
             {"name": "flow", "type": "mincostflow", "network": "Road", "parameters": {}},
             {"name": "wlp", "type": "wlp", "parameters": {}}]})";

// Member order matters: QCoreApplication keeps references to argc and argv, so these are built
// before it, and the settings file needs the directory first.
struct World {
  int argc = 1;
  char name[8] = "fuzz";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  QTemporaryDir dir;
  QSettings prefs{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
  app::MemorySecretStore secrets;
  std::unique_ptr<app::AppState> de, en;
  World() {
    de = std::make_unique<app::AppState>(app::Strings::load(app::resourceAssets(), "de"), prefs, secrets);
    en = std::make_unique<app::AppState>(app::Strings::load(app::resourceAssets(), "en"), prefs, secrets);
    de->openScenario(app::Scenario::parse(kDoc));
    en->openScenario(app::Scenario::parse(kDoc));
  }
};

// Built on the first call and reused, so the states carry over from one input to the next.
World& world() {
  static World* w = new World();  // never destroyed: the fuzzer ends the process
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is needed for the choices; an input of one byte tests empty text.
  if (size < 1) return 0;
  World& w = world();
  // Each option has its own bits, so one mutated byte varies the setup apart from the text. For
  // example, 54 (binary 110110) picks the German state, "vrp", the edge table and a switched mode,
  // and leaves the header setting alone.
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const app::Table rows = app::parseTable(text);
  for (const auto& row : rows) {
    if (row.size() != rows.front().size()) std::abort();
    for (const auto& cell : row) {
      app::parseNumber(cell, true);
      app::parseNumber(cell, false);
      app::normalize(cell);
    }
  }
  app::parseNumber(text, choice & 1);

  app::AppState& state = (choice & 2) ? *w.de : *w.en;
  static const char* problems[] = {"tpp", "vrp", "flow", "wlp"};
  state.problemName = problems[(choice >> 2) & 3];
  const app::TableKind kind = (choice & 16) ? app::TableKind::edges : app::TableKind::nodes;
  app::TableImport paste(state, kind, text);
  // Switching what the constructor chose, here and for the header, also tests settings that don't
  // suit the text. Both must precede the check.
  if (choice & 32) paste.mode = paste.mode == app::ImportMode::add ? app::ImportMode::update : app::ImportMode::add;
  if (choice & 64) paste.hasHeader = !paste.hasHeader;
  const app::ImportCheck check = paste.check();
  // Row numbers may run from 0 to the row count inclusive: with three rows, 3 passes and 4 aborts.
  for (const auto& e : check.errors)
    if (e.row < 0 || e.row > static_cast<int>(rows.size())) std::abort();
  for (std::size_t j = 0; j < paste.width(); ++j) paste.columnName(j);
  return 0;
}
