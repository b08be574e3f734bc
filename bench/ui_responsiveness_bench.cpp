// Prints the median times of the map pane's full render, pan frame and hover
// hit test with 5,000 nodes and 10,000 network edges in an 864 x 820 px view.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/ui/map_view/map_widget.h"
#include "bench/app_bench_state.h"
#include "bench/bench_scenario.h"
#include "bench/median_ms.h"

namespace {

std::string scenarioText(int nodes, int edges) {
  std::string text = bench::scenarioWithNodes(nodes, "supplier");
  text += R"(], "networks": {"net": {"edges": [)";
  // A road-like network: each node joined to near ones (its next nodes in a
  // west-to-east order of nodes), not across the whole map.
  std::vector<std::pair<double, int>> order;
  std::mt19937 again(7);
  auto lat = bench::benchLatitudes(), lon = bench::benchLongitudes();
  for (int i = 0; i < nodes; ++i) {
    double la = lat(again), lo = lon(again);
    order.emplace_back(std::floor(la * 20) * 100 + lo, i);  // bands of latitude, west to east inside
  }
  std::sort(order.begin(), order.end());
  int made = 0;
  for (int step = 1; made < edges; ++step)
    for (int k = 0; k + step < nodes && made < edges; k += 1, ++made) {
      if (made) text += ",";
      text += R"({"from": "N)" + std::to_string(order[static_cast<std::size_t>(k)].second) + R"(", "to": "N)" +
              std::to_string(order[static_cast<std::size_t>(k + step)].second) + "\"}";
    }
  text += R"(]}}, "problems": [{"name": "T", "type": "tpp", "network": "net"}]})";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CARV_TILE_URL", "");
  QApplication application(argc, argv);
  bench::AppBenchState bench;
  app::AppState& state = bench.state;
  state.openScenario(app::Scenario::parse(scenarioText(5000, 10000)));
  state.chooseProblem("T");

  app::map::MapWidget map(state);
  map.resize(864, 820);
  map.show();
  QApplication::processEvents();
  QImage frame(864, 820, QImage::Format_ARGB32_Premultiplied);
  auto render = [&] {
    QPainter p(&frame);
    map.render(&p);
  };
  render();
  const double full = bench::medianMs(15, [&] {
    map.invalidateLayers();
    render();
  });
  // The same on one thread, and without labels, to show where the time goes.
  map.setRenderBands(1);
  const double oneThread = bench::medianMs(9, [&] {
    map.invalidateLayers();
    render();
  });
  map.setRenderBands(4);
  map.showLabels = false;
  state.selectNode(std::string("N3"));
  QApplication::processEvents();  // the map rebuilds once in the next turn
  const double noLabels = bench::medianMs(9, [&] {
    map.invalidateLayers();
    render();
  });
  map.showLabels = true;
  // A change of the state: symbols, lines and circles built anew, then rendered.
  const double change = bench::medianMs(9, [&] {
    state.selectNode(std::string("N17"));
    QApplication::processEvents();
    render();
  });
  app::map::MapCamera camera = map.camera();
  double dx = 0;
  const double pan = bench::medianMs(15, [&] {
    camera.panBy({dx += 3, 0});
    map.setCamera(camera);
    render();
  });
  std::mt19937 random(3);
  std::uniform_real_distribution<double> x(0, 864), y(0, 820);
  // A hover: the symbol under the pointer, else the lines under it.
  const double hover = bench::medianMs(101, [&] {
    const QPointF at(x(random), y(random));
    if (!map.markerAt(at)) (void)map.networkLineAt(at);
  });
  std::printf(
      "map 5000 nodes, 10000 edges, labels, 864x820: full render %.1f ms (one thread %.1f ms, without labels %.1f "
      "ms), state change with rebuild %.1f ms, pan frame %.1f ms, hover hit %.2f ms (medians)\n",
      full, oneThread, noLabels, change, pan, hover);
  return 0;
}
