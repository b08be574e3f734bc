// Times the user's operations in the studio's window over generated scenarios of
// several kinds and sizes, on the offscreen platform at 1440 x 900:
//   app_bench [SIZES] [MODULES] [STEPS] [--roads] [--solve]
//   app_bench 1000,5000,10000,24323 vrp,pmedian,mincostflow
// Each scenario is generated from the city list (24,323 is every city), written
// to a file and opened through the window's file operations; a stored solution
// of the same size is put in place for the solution tab. Every step runs through
// the main screen (QTest events where a person would click or type) and counts
// until every panel has refreshed and the window has been painted again. Prints
// one line per step: the median and the slowest of its runs in milliseconds.
// STEPS (optional) names the steps to run, for profiling one of them.
// The scenarios use straight lines ("beeline"): road geometries need a routing
// service, and without one every leg's request fails and is tried again on
// timers while the steps are timed. --roads keeps the generated settings.
// --solve also solves the problem with the backend of this build (CARV_STDIO
// names another) before the stored solution is put in place.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/base/async.h"
#include "app/base/json_text.h"
#include "app/main.h"
#include "app/model/generator/generator.h"
#include "app/model/solution_export.h"
#include "app/modules/modules.h"
#include "app/secret_store.h"
#include "app/ui/file_ops.h"
#include "app/ui/inputs.h"
#include "app/ui/main_screen.h"
#include "app/ui/map_view/map_widget.h"
#include "app/ui/row_table.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kOpen = "open the file, first paint";

std::vector<std::string> listOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

// The changes of the state shown: the screen refreshes once per turn of the loop.
void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

template <class T>
void finish(const app::Task<T>& task) {
  while (!task.isDone()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

app::Scenario generated(const std::string& module, std::int64_t nodes, const std::vector<app::City>& cities) {
  const app::ModuleSpec* spec = app::moduleFor(module);
  if (!spec) throw std::runtime_error("no module " + module);
  const app::GeneratorPlan plan = app::GeneratorPlan::of(*spec);
  std::int64_t share = 0;
  for (const app::GeneratorGroup& g : plan.groups()) share += plan.defaultCount(g);
  app::GeneratorSettings s;
  s.module = module;
  s.means = plan.defaultMeans();
  s.variation = 0.2;
  s.integers = true;
  s.cover = true;
  s.commodityCount = 2;
  s.vehicleCapacity = 50;
  s.costPerKm = 1.5;
  s.seed = 4711;
  std::int64_t given = 0;
  const auto groups = plan.groups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::int64_t n = i + 1 == groups.size()
                               ? std::max<std::int64_t>(1, nodes - given)
                               : std::max<std::int64_t>(1, plan.defaultCount(groups[i]) * nodes / share);
    s.counts[groups[i].key] = n;
    given += n;
  }
  return app::generate(s, cities, [](const std::string& c) { return c; },
                       {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"});
}

bool plays(const app::Node& node, std::string_view role) {
  const auto roles = node.roles();
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// A solution of the scenario's size in the shape the backend gives the module.
app::JsonObject solutionFor(const std::string& module, app::AppState& state) {
  const std::vector<app::Node> nodes = state.scenario().nodes();
  app::JsonObject results;
  if (module == "vrp" || module == "tsp") {
    std::vector<std::string> depots, stops;
    for (const app::Node& n : nodes) (plays(n, "depot") ? depots : stops).push_back(n.id());
    if (depots.empty()) depots.push_back(stops.front());
    app::JsonArray routes;
    for (std::size_t first = 0; first < stops.size(); first += 20) {
      const std::string& depot = depots[(first / 20) % depots.size()];
      app::JsonArray legs;
      std::string at = depot;
      const std::size_t last = std::min(stops.size(), first + 20);
      for (std::size_t i = first; i <= last; ++i) {
        const std::string to = i < last ? stops[i] : depot;
        app::JsonObject leg;
        leg.set("from", at);
        leg.set("to", to);
        leg.set("value", 1.5 + static_cast<double>(i % 7));
        leg.set("amount", 1);
        legs.push(leg);
        at = to;
      }
      app::JsonObject route;
      route.set("capacity", 50);
      route.set("load", static_cast<std::int64_t>(last - first));
      route.set("vehicle", "Truck");
      route.set("legs", legs);
      routes.push(route);
    }
    results.set("routes", routes);
  } else if (module == "mincostflow" || module == "maxflow") {
    app::JsonArray edges;
    if (const auto network = state.network())
      for (const app::Edge& e : network->edges()) {
        app::JsonObject r;
        r.set("from", e.from());
        r.set("to", e.to());
        r.set("flow", 3);
        r.set("rate", 1.5);
        edges.push(r);
      }
    app::JsonObject byNode;
    for (const app::Node& n : nodes) {
      app::JsonObject r;
      r.set("flow", 3);
      byNode.set(n.id(), r);
    }
    results.set("edges", edges);
    results.set("nodes", byNode);
  } else {
    std::vector<std::string> sites, customers;
    for (const app::Node& n : nodes) (plays(n, "candidate") ? sites : customers).push_back(n.id());
    app::JsonObject byNode;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      app::JsonObject r;
      r.set("open", i % 3 == 0 ? 1 : 0);
      r.set("load", 10);
      r.set("nrOfAssigned", 3);
      byNode.set(sites[i], r);
    }
    app::JsonArray assignments;
    std::size_t k = 0;
    for (std::size_t i = 0; i < customers.size(); ++i) {
      if (i % 100 == 99 || sites.empty()) continue;  // a few unserved
      app::JsonObject a;
      a.set("from", sites[(k++ * 3) % sites.size()]);
      a.set("to", customers[i]);
      a.set("flow", 2);
      a.set("value", 1.25);
      assignments.push(a);
    }
    results.set("nodes", byNode);
    results.set("assignments", assignments);
  }
  app::JsonObject solution;
  solution.set("format", "carvantaSolution");
  solution.set("status", "solution");
  solution.set("results", results);
  return solution;
}

struct Figures {
  double median = 0, worst = 0;
};

Figures timed(int runs, const std::function<void(int)>& step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    step(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

class Bench {
 public:
  Bench(std::string module, std::int64_t nodes, std::set<std::string> only, bool roads, bool solve)
      : module_(std::move(module)), nodes_(nodes), only_(std::move(only)), roads_(roads), solve_(solve) {}

  void run(const std::vector<app::City>& cities) {
    const auto g0 = Clock::now();
    app::Scenario scenario = generated(module_, nodes_, cities);
    if (!roads_) scenario.matrix().set("matrixSource", "beeline");
    const double generateMs = std::chrono::duration<double, std::milli>(Clock::now() - g0).count();
    const std::string path = dir_.filePath(QStringLiteral("bench.crva")).toStdString();
    std::ofstream(path, std::ios::binary) << scenario.toText();
    std::printf("%s %lld nodes (generated in %.0f ms)\n", module_.c_str(),
                static_cast<long long>(scenario.nodes().size()), generateMs);
    std::fflush(stdout);

    startWindow();
    step(kOpen, 1, [&](int) {
      finish(screen().fileOps().openPath(path));
      drain();
      window_->repaint();
    });
    if (!state().problemName) {
      std::printf("  the scenario did not open\n");
      return;
    }
    map_ = window_->findChild<app::map::MapWidget*>();
    step("map repaint after a pan", 11, [&](int i) {
      app::map::MapCamera c = map_->camera();
      c.panBy(QPointF(i % 2 ? -40 : 40, 0));
      map_->setCamera(c);
      map_->repaint();
    });
    step("map repaint after a zoom step", 10, [&](int i) {
      map_->zoomStep(i % 2 ? -1 : 1);
      map_->repaint();
    });
    const std::vector<app::Node> nodes = state().scenario().nodes();
    auto pointOf = [&](std::size_t k) {
      return map_->camera().toScreen(nodes[(k * 7919) % nodes.size()].position()).toPoint();
    };
    step("hover over the map", 21, [&](int i) {
      QTest::mouseMove(map_, pointOf(static_cast<std::size_t>(i)));
      drain();
    });
    step("tap a node on the map", 7, [&](int i) {
      const QPoint at = pointOf(static_cast<std::size_t>(i) + 100);
      QTest::mouseClick(map_, Qt::LeftButton, {}, at);
      drain();
      window_->repaint();
    });
    step("select a node (list)", 11, [&](int i) {
      state().selectNode(nodes[(static_cast<std::size_t>(i) * 104729) % nodes.size()].id());
      drain();
      window_->repaint();
    });
    state().setTab(app::DataTab::nodes);
    drain();
    step("keystroke in the node name", 21, [&](int i) {
      auto* name = window_->findChild<app::TextValueField*>(QStringLiteral("nodeName"));
      if (!name) return;
      name->input()->setFocus();
      QTest::keyClick(name->input(), static_cast<char>('a' + i % 26));
      drain();
      window_->repaint();
    });
    step("pre-solve checks after an edit", 11, [&](int i) {
      state().edit([&](app::Scenario& s) { s.node(nodes[5].id())->set("name", "Edit " + std::to_string(i)); });
      (void)state().nodeProblems();
    });
    step("add a node", 5, [&](int i) {
      state().addNode(nodes[static_cast<std::size_t>(i)].position());
      drain();
      window_->repaint();
    });
    step("delete the selected node", 5, [&](int) {
      state().deleteNode();
      drain();
      window_->repaint();
    });
    step("keystroke in a number field", 11, [&](int i) {
      app::NumberField* number = nullptr;
      if (auto* form = window_->findChild<QWidget*>(QStringLiteral("nodeForm")))
        for (auto* field : form->findChildren<app::NumberField*>())
          if (field->isVisible() && field->objectName() != QStringLiteral("lat") &&
              field->objectName() != QStringLiteral("lon") && (!number || field->objectName() < number->objectName()))
            number = field;
      if (!number) return;
      number->input()->setFocus();
      QTest::keyClick(number->input(), static_cast<char>('1' + i % 9));
      drain();
      window_->repaint();
    });
    step("show the parameters tab", 5, [&](int i) { showTab(i, app::DataTab::parameters); });
    step("show the nodes tab", 5, [&](int i) { showTab(i, app::DataTab::nodes); });
    step("scroll the nodes table by a page", 11, [&](int i) {
      auto* table = window_->findChild<app::RowTable*>(QStringLiteral("nodeTable"));
      if (!table) return;
      QScrollBar* bar = table->verticalScrollBar();
      bar->setValue(i % 4 == 3 ? 0 : bar->value() + bar->pageStep());
      drain();
      window_->repaint();
    });
    step("scroll the nodes table to its end", 3, [&](int i) {
      auto* table = window_->findChild<app::RowTable*>(QStringLiteral("nodeTable"));
      if (!table) return;
      QScrollBar* bar = table->verticalScrollBar();
      bar->setValue(i % 2 ? bar->minimum() : bar->maximum());
      drain();
      window_->repaint();
    });
    step("filter chip: one role", 5, [&](int i) {
      const auto roles = state().problemRoles();
      state().setNodeFilter(i % 2 || roles.empty() ? std::nullopt : std::optional<std::string>(roles.back()));
      drain();
      window_->repaint();
    });
    if (state().network()) step("show the network tab", 5, [&](int i) { showTab(i, app::DataTab::network); });

    if (solve_) {
      // The whole round trip through the backend, and the longest time the
      // window did not take its events meanwhile (what a person sees as a freeze).
      step("solve round trip", 1, [&](int) {
        QElapsedTimer sinceLast;
        double longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
          longest = std::max(longest, static_cast<double>(sinceLast.nsecsElapsed()) / 1e6);
          sinceLast.restart();
        });
        sinceLast.start();
        beat.start();
        finish(state().solve());
        drain();
        window_->repaint();
        beat.stop();
        std::printf("  (%s, the window stood still for at most %.0f ms) %.200s\n",
                    state().lastStatus.value_or("?").c_str(), longest, state().statusMessage.value_or("").c_str());
      });
    }
    const auto [edges, ids] = state().structure();
    state().solutions[*state().problemName] =
        app::SolutionState{solutionFor(module_, state()), state().editCount, edges, ids};
    state().selectNode(std::nullopt);
    step("show the solution tab", 5, [&](int i) { showTab(i, app::DataTab::solution); });
    step("solution workbook", 3, [&](int) { (void)app::solutionXlsx(state()); });
    step("map repaint with the solution", 5, [&](int i) {
      map_->zoomStep(i % 2 ? -1 : 1);
      map_->repaint();
    });
    step("select a node with the solution shown", 7, [&](int i) {
      state().selectNode(nodes[(static_cast<std::size_t>(i) * 104729) % nodes.size()].id(), true);
      drain();
      window_->repaint();
    });
    // After an edit the stored solution no longer matches: the map draws it faded.
    state().edit([&](app::Scenario& s) { s.node(nodes[7].id())->set("name", "Edited"); });
    drain();
    step("map repaint with a stale solution", 5, [&](int i) {
      map_->zoomStep(i % 2 ? -1 : 1);
      map_->repaint();
    });
    state().selectNode(std::nullopt);
    state().setTab(app::DataTab::nodes);
    drain();

    step("save", 3, [&](int) {
      finish(screen().fileOps().save());
      drain();
    });
    step("copy all node rows", 3, [&](int) {
      if (auto* copy = window_->findChild<QAction*>(QStringLiteral("copyNodes"))) copy->trigger();
      drain();
    });
    step("paste: the dialog with its preview", 1, [&](int) {
      if (auto* paste = window_->findChild<QAction*>(QStringLiteral("importNodes"))) paste->trigger();
      drain();
      window_->repaint();
    });
    step("paste: apply", 1, [&](int) {
      auto* apply = window_->findChild<QPushButton*>(QStringLiteral("pasteApply"));
      if (!apply || !apply->isEnabled()) {
        std::printf("  (no apply button)\n");
        return;
      }
      const int edits = state().editCount;
      QTest::mouseClick(apply, Qt::LeftButton);
      const auto limit = Clock::now() + std::chrono::seconds(60);
      while (state().editCount == edits && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      drain();
      window_->repaint();
    });
    std::printf("  nodes after the paste: %zu\n", state().scenario().nodes().size());
    finish(state().quit());
    window_.reset();
    drain();
  }

 private:
  void startWindow() {
    window_ = app::main({}, host_, app::AppScreens::studio(),
                        {.preferencesFile = dir_.filePath(QStringLiteral("prefs.ini")),
                         .secrets = std::make_unique<app::MemorySecretStore>()});
    window_->resize(1440, 900);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) std::printf("  the window was not exposed\n");
    drain();
  }

  app::MainScreen& screen() { return *static_cast<app::MainScreen*>(window_->home()); }
  app::AppState& state() { return window_->state(); }

  void showTab(int i, app::DataTab tab) {
    state().setTab(i % 2 ? app::DataTab::parameters : tab);
    drain();
    window_->repaint();
  }

  // Steps left out of the ones asked for are skipped, but for the opening.
  void step(const char* name, int runs, const std::function<void(int)>& body) {
    if (!only_.empty() && !only_.count(name)) {
      if (name == std::string_view(kOpen)) body(0);
      return;
    }
    const Figures f = timed(runs, body);
    std::printf("  %-42s %9.1f ms  (slowest %.1f, %d runs)\n", name, f.median, f.worst, runs);
    std::fflush(stdout);
  }

  std::string module_;
  std::int64_t nodes_;
  std::set<std::string> only_;
  bool roads_;
  bool solve_;
  QTemporaryDir dir_;
  app::ChannelHost host_;
  std::unique_ptr<app::CarvantaApp> window_;
  app::map::MapWidget* map_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CARV_TILE_URL", "");
  // --solve: the backend of this build, its logs in a folder of the bench's own.
  if (!qEnvironmentVariableIsSet("CARV_STDIO")) {
    qputenv("CARV_STDIO", CARVANTA_STDIO_PROGRAM);
    qputenv("CARV_STDIO_ARGS", "--noMatrixCache --osmConfig=");
  }
  QTemporaryDir logs;
  if (!qEnvironmentVariableIsSet("CARV_LOG_DIR")) qputenv("CARV_LOG_DIR", logs.path().toUtf8());
  QApplication application(argc, argv);
  std::vector<std::string> args;
  bool roads = false, solve = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--roads")
      roads = true;
    else if (std::string_view(argv[i]) == "--solve")
      solve = true;
    else
      args.emplace_back(argv[i]);
  }
  const std::vector<std::string> sizes = listOf(args.size() > 0 ? args[0] : "1000,5000,10000,24323");
  const std::vector<std::string> modules = listOf(args.size() > 1 ? args[1] : "vrp,pmedian,mincostflow");
  std::set<std::string> only;
  if (args.size() > 2)
    for (const std::string& s : listOf(args[2])) only.insert(s);
  const std::vector<app::City> cities = app::parseCities(*app::resourceAssets()("assets/data/cities.tsv"));
  for (const std::string& module : modules)
    for (const std::string& size : sizes) {
      try {
        Bench(module, std::stoll(size), only, roads, solve).run(cities);
      } catch (const std::exception& e) {
        std::printf("%s %s: %s\n", module.c_str(), size.c_str(), e.what());
      }
    }
  return 0;
}
