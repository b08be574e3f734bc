// Prints the median and 95th percentile of one keystroke in the node form's
// name field until every panel of the main screen has refreshed (the rebuild
// after the edit), and until the window has also been painted again, with
// 5,000 nodes in a 1440 x 900 window on the offscreen platform.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/inputs.h"
#include "app/ui/main_screen.h"
#include "app/ui/theme.h"
#include "bench/app_bench_state.h"
#include "bench/bench_scenario.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string scenarioText(int nodes) {
  std::string text = bench::scenarioWithNodes(nodes, "depot");
  text += R"(], "problems": [{"name": "T", "type": "vrp"}]})";
  return text;
}

void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct Figures {
  double median, p95;
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CARV_TILE_URL", "");
  QApplication application(argc, argv);
  bench::AppBenchState bench;
  app::AppState& state = bench.state;
  state.openScenario(app::Scenario::parse(scenarioText(5000)));
  state.chooseProblem("T");
  state.selectNode(std::string("N3"));

  QWidget window;
  app::applyTheme(window);
  app::MainScreenParts parts;
  parts.dataPane = [](app::AppState& s, app::FileOps, QWidget* p) -> QWidget* {
    return new app::DataPanel(s, app::DataPanelCallbacks{}, p);
  };
  auto* screen = new app::MainScreen(state, std::move(parts), &window);
  window.resize(1440, 900);
  screen->resize(1440, 900);
  window.show();
  drain();
  auto* name = window.findChild<app::TextValueField*>(QStringLiteral("nodeName"));
  if (!name) {
    std::printf("no node name field\n");
    return 1;
  }
  QLineEdit* input = name->input();
  input->setFocus();
  drain();
  std::vector<double> refresh, painted;
  for (int i = 0; i < 61; ++i) {
    const auto t0 = Clock::now();
    QTest::keyClick(input, static_cast<char>('a' + i % 26));
    drain();
    const auto t1 = Clock::now();
    window.repaint();
    const auto t2 = Clock::now();
    if (i == 0) continue;  // the first builds caches
    refresh.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    painted.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
  }
  // The data panel's own share: its rebuild after one edit of the name.
  auto* panel = window.findChild<app::DataPanel*>();
  std::vector<double> own;
  for (int i = 0; i < 61; ++i) {
    state.edit([&](app::Scenario& s) { s.node("N3")->set("name", "Node " + std::to_string(i)); });
    const auto t0 = Clock::now();
    panel->refresh();
    own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    drain();
  }
  const Figures r = figures(refresh), p = figures(painted), d = figures(own);
  std::printf(
      "keystroke in the node name, 5000 nodes, 1440x900: refreshed median %.1f ms, p95 %.1f ms; refreshed and painted "
      "median %.1f ms, p95 %.1f ms; the data panel's rebuild alone median %.1f ms, p95 %.1f ms\n",
      r.median, r.p95, p.median, p.p95, d.median, d.p95);
  return 0;
}
