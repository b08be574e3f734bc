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
#include <iostream>
#include <iterator>
#include <functional>
#include <random>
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
// The name serves twice: as the label printed and as the key by which step() knows the opening,
// which it runs even when STEPS leaves it out, since the steps that follow need an open document.
constexpr const char* kOpen = "open the file, first paint";

// Splits at commas without trimming: "a,b" gives two items, "a,,b" three with an empty one
// between, "a," just one, and empty text gives an empty list.
std::vector<std::string> listOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

// The changes of the state shown: the screen refreshes once per turn of the loop.
void drain() {
  // More than one pass, because handling an event can queue further work, such as the refresh that
  // a change of the state asks for. The call does not wait, so results that arrive later from a
  // timer or another process need finish() or a loop of their own.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Turns the event loop on this thread until the task reports that it is done, so the window keeps
// taking its events in the meantime. The outcome is not looked at here; callers read it from the
// state afterwards.
template <class T>
void finish(const app::Task<T>& task) {
  while (!task.isDone()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Builds the module's scenario with its default group counts scaled to the size asked for. An
// unknown module throws, which main prints before it goes on with the next size.
app::Scenario generated(const std::string& module, std::int64_t nodes, const std::vector<app::City>& cities) {
  const app::ModuleSpec* spec = app::moduleFor(module);
  if (!spec) throw std::runtime_error("no module " + module);
  const app::GeneratorPlan plan = app::GeneratorPlan::of(*spec);
  std::int64_t share = 0;
  // The sum of the default counts is the denominator by which each group is scaled below.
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
  // The seed is fixed so that runs with the same arguments work on comparable scenarios and their
  // times can be set side by side.
  s.seed = 4711;
  std::int64_t given = 0;
  const auto groups = plan.groups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Each group but the last gets its share rounded down, and the last takes what remains, so
    // rounding loses no nodes. With default counts of 3 and 17 and 1,000 nodes the first gets 3 *
    // 1000 / 20 = 150 and the last 850. Each group has at least one node, so a very small size can
    // come out larger than asked for: size 1 with two groups makes 2.
    const std::int64_t n = i + 1 == groups.size()
                               ? std::max<std::int64_t>(1, nodes - given)
                               : std::max<std::int64_t>(1, plan.defaultCount(groups[i]) * nodes / share);
    s.counts[groups[i].key] = n;
    given += n;
  }
  return app::generate(s, cities, [](const std::string& c) { return c; },
                       {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"});
}

// The roles are held in a local variable because begin and end must come from the same container;
// two calls of roles() could return two different ones.
bool plays(const app::Node& node, std::string_view role) {
  const auto roles = node.roles();
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// Tours of 20 stops each from the depots in turn. Timed tours have the times the
// backend gives each leg (departure, service, travel, arrival, waiting) and a
// vehicle of their own; the others share the vehicle "Truck".
app::JsonArray toursOf(const std::vector<std::string>& depots, const std::vector<std::string>& stops, bool timed) {
  app::JsonArray routes;
  // Cuts the stops into slices of 20 in their given order; 45 stops make tours of 20, 20 and 5,
  // and no stops make no tour.
  for (std::size_t first = 0; first < stops.size(); first += 20) {
    // The remainder needs at least one depot as soon as there is a stop. solutionFor puts in the
    // first stop when no node is a depot, and wideScenario makes node 2 one.
    const std::string& depot = depots[(first / 20) % depots.size()];
    app::JsonArray legs;
    std::string at = depot;
    const std::size_t last = std::min(stops.size(), first + 20);
    // The bound is inclusive: a tour has one leg more than stops, and the last one, at i == last,
    // leads back to the depot without reading stops[i]. A full tour of 20 stops has 21 legs.
    for (std::size_t i = first; i <= last; ++i) {
      const std::string to = i < last ? stops[i] : depot;
      app::JsonObject leg = app::makeObject("from", at, "to", to, "value", 1.5 + static_cast<double>(i % 7), "amount", 1);
      if (timed) {
        // Legs start 30 apart and each arrival is its departure plus service and travel: the first
        // leaves at 480 and arrives at 480 + 5 + 20 = 505, the third leaves at 540 and arrives at
        // 565.
        const double t = static_cast<double>(i - first);
        app::addMembers(leg, "departure", 480 + 30 * t, "service", 5, "travel", 20, "arrival", 505 + 30 * t,
                        "waiting", 0);
      }
      legs.push(leg);
      at = to;
    }
    // The load is the number of stops, at most 20 and so below the capacity of 50. Timed tours
    // number their vehicles from 1: the slice that starts at stop 40 gets "Truck 3".
    routes.push(app::makeObject("capacity", 50, "load", static_cast<std::int64_t>(last - first), "vehicle",
                                timed ? "Truck " + std::to_string(1 + first / 20) : std::string("Truck"), "legs",
                                legs));
  }
  return routes;
}

// A solution of the scenario's size in the shape the backend gives the module.
app::JsonObject solutionFor(const std::string& module, app::AppState& state) {
  // Nothing is computed here: the values are made up, and only the number of entries follows the
  // scenario, since that is what the solution views and the map have to cope with.
  const std::vector<app::Node> nodes = state.scenario().nodes();
  app::JsonObject results;
  if (module == "vrp" || module == "tsp") {
    std::vector<std::string> depots, stops;
    for (const app::Node& n : nodes) (plays(n, "depot") ? depots : stops).push_back(n.id());
    // toursOf takes a remainder by the number of depots, so the list must not stay empty. This
    // needs at least one node in the scenario.
    if (depots.empty()) depots.push_back(stops.front());
    results.set("routes", toursOf(depots, stops, false));
  } else if (module == "mincostflow" || module == "maxflow") {
    app::JsonArray edges;
    // Without a network the list of edges stays empty, but it is still set in the results together
    // with the nodes.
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
    // Every module not named above is treated as a location problem: nodes with the role
    // "candidate" are sites and all others count as customers, whatever their role.
    std::vector<std::string> sites, customers;
    for (const app::Node& n : nodes) (plays(n, "candidate") ? sites : customers).push_back(n.id());
    app::JsonObject byNode;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      app::JsonObject r;
      // Sites 0, 3, 6 and so on are open, the others closed; the assignments below step through
      // the sites in threes to match.
      r.set("open", i % 3 == 0 ? 1 : 0);
      r.set("load", 10);
      r.set("nrOfAssigned", 3);
      byNode.set(sites[i], r);
    }
    app::JsonArray assignments;
    std::size_t k = 0;
    for (std::size_t i = 0; i < customers.size(); ++i) {
      // Every hundredth customer is left out, so 250 customers have two unserved. Without sites no
      // assignment is made at all, which also keeps the remainder below from dividing by zero.
      if (i % 100 == 99 || sites.empty()) continue;  // a few unserved
      app::JsonObject a;
      // k counts the served customers only, so a customer left out does not shift the pattern.
      // With 9 sites the customers go to 0, 3, 6, 0 and so on, which are just the open ones; this
      // holds whenever the number of sites is a multiple of three.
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

// Both values are in milliseconds.
struct Figures {
  double median = 0, worst = 0;
};

// Times everything the step does, so a body has to include its own drain and repaint if these are
// to count. The step receives the index of the run, which many bodies use to alternate between two
// directions. At least one run is needed, as the slowest is read from the end of the list.
Figures timed(int runs, const std::function<void(int)>& step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    step(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // The list is sorted, so the middle index gives the median: the sixth of 11 values. With an even
  // number of runs it is the upper of the two middle ones, the sixth of 10.
  return {ms[ms.size() / 2], ms.back()};
}

// A document of the shape planners keep for a country: `nodes` nodes over
// Europe with every role (a tenth of them candidates, a tenth suppliers, one in
// a hundred depots, pickups each with its delivery), one road network with two
// short edges per node, ten data variants that each override the demand of a
// tenth of the nodes and the fixed cost of a tenth of the edges, and fifty problems of
// ten kinds spread over the variants.
app::Scenario wideScenario(std::int64_t count) {
  app::Scenario s = app::Scenario::empty();
  app::JsonObject document = s.data();  // shared: the scenario's own object
  document.set("name", "Wide");
  s.matrix().set("matrixSource", "beeline");
  // A fixed seed and a generator whose sequence the C++ standard lays down give the same numbers
  // in each run.
  std::mt19937_64 random(4711);
  // Scales by hand, since the standard leaves the algorithm of std::uniform_real_distribution to
  // the library. The shift keeps the upper 53 bits, as many as a double holds exactly, and
  // dividing by 2^53 gives a value from 0 up to but not including 1.
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(random() >> 11) / static_cast<double>(1ULL << 53);
  };
  std::vector<app::GeoPoint> positions;
  // Braces evaluate their items from left to right, so the latitude is drawn before the longitude.
  // Swapping the draws would change all positions, and with them the order of the path and the
  // edges below.
  for (std::int64_t i = 0; i < count; ++i) positions.push_back({uniform(36, 60), uniform(-9, 30)});
  app::JsonArray variants;
  for (int v = 1; v <= 10; ++v) variants.push(app::makeObject("id", "V" + std::to_string(v), "name", "Season " + std::to_string(v)));
  document.set("variants", variants);
  const std::vector<app::Node> nodes = s.addNodes(positions, {});
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    app::Node n = nodes[i];
    // The last digit of the index decides the role: 0 candidate, 1 supplier, 5 pickup, 6 delivery,
    // and the rest customers, except that node 2 is the depot.
    const std::size_t k = i % 10;
    std::vector<std::string> roles;
    if (k == 0) {
      roles = {"candidate"};
      n.set("capacity", 400 + static_cast<std::int64_t>(i % 300));
      n.set("fixedCost", 1000 + static_cast<std::int64_t>(i % 500));
    } else if (k == 1) {
      roles = {"supplier"};
      n.set("supply", 200 + static_cast<std::int64_t>(i % 50));
    } else if (i == 2) {
      roles = {"depot"};
    } else if (k == 5 && i + 1 < nodes.size()) {
      roles = {"pickup"};
      // The next node has an index that ends in 6, so it gets the role "delivery" on its own turn.
      // A node ending in 5 that is the last of all has no partner and becomes a customer instead.
      n.set("deliveryTo", nodes[i + 1].id());
      n.set("amount", 1 + static_cast<std::int64_t>(i % 5));
    } else if (k == 6) {
      roles = {"delivery"};
    } else {
      roles = {"customer"};
      n.set("demand", 1 + static_cast<std::int64_t>(i % 20));
      // Only customers come here, so not every index with remainder 3 has a window: 3, 7 and 19
      // get one, while 11 is a supplier and 15 normally a pickup.
      if (i % 4 == 3) {
        app::JsonArray window;
        window.push(480);
        window.push(1020);
        n.set("timeWindow", window);
      }
    }
    n.setRoles(roles);
    // A second view of the same node that writes under a variant. Blocks of ten nodes take the
    // variants in turn: nodes 0 to 9 write to V1, 10 to 19 to V2, and 100 to 109 to V1 again, so
    // each variant overrides about a tenth of the nodes.
    app::Node inVariant(n.data(), "V" + std::to_string(1 + (i / 10) % 10));
    inVariant.set("demand", 2 + static_cast<std::int64_t>(i % 30));
  }
  // Two edges from each node to its next ones along a path through a grid of cells.
  std::vector<std::size_t> order(nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Cells are half a degree wide and high, counted from the corner at 36, -9. In odd rows the
  // column is negated, so the sorted path runs back in the opposite direction instead of jumping
  // across the whole map at the end of a row. A node at 36.7, -8.2 has row 1 and column 1 and
  // sorts as (1, -1).
  auto cell = [&](std::size_t i) {
    const auto row = static_cast<std::int64_t>((positions[i].lat - 36) / 0.5);
    const auto col = static_cast<std::int64_t>((positions[i].lon + 9) / 0.5);
    return std::pair{row, row % 2 ? -col : col};
  };
  // Nodes in one cell compare as equal and may end up in any order among themselves; they are
  // close together anyway, so the edges stay short.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cell(a) < cell(b); });
  app::Network road = s.addNetwork("Road", false);
  // For n nodes this makes (n - 1) + (n - 2) = 2n - 3 edges. The bounds add to i rather than
  // subtract from the size, which is unsigned and would wrap around for an empty list. The step
  // "select an edge (list)" relies on this count.
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    for (std::size_t step = 1; step <= 2 && i + step < order.size(); ++step) {
      app::Edge e = road.addEdge(nodes[order[i]].id(), nodes[order[i + step]].id());
      e.set("capacity", 100 + static_cast<std::int64_t>(i % 50));
      e.set("fixedCost", 1.5 + static_cast<double>(i % 7));
      // Of the 20 edges that ten consecutive places start, two match: the one with step 1 from the
      // place ending in 1 and the one with step 2 from the place ending in 2. Place 21 with step 1
      // writes its cost under V3.
      if (i % 10 == step) app::Edge(e.data(), "V" + std::to_string(1 + (i / 10) % 10)).set("fixedCost", 2.5);
    }
  app::JsonArray vehicles;
  // The depot is node 2, the one given that role above, so the document needs at least three
  // nodes.
  vehicles.push(app::makeObject("id", "T1", "name", "Truck", "capacity", 50, "count", 2000, "depot", nodes[2].id()));
  document.set("vehicles", vehicles);
  const std::vector<std::string> kinds = {"vrp", "tpp", "wlp", "pmedian", "pdp",
                                          "scp", "mcp", "mincostflow", "maxflow", "shortestpath"};
  // The kinds repeat every ten problems and the number in the name rises with each round, giving
  // "vrp 1" to "vrp 5". WideBench chooses problems by these names, so a change of the pattern has
  // to be made there too.
  for (int p = 0; p < 50; ++p) {
    const std::string& kind = kinds[static_cast<std::size_t>(p) % kinds.size()];
    app::JsonObject parameters;
    if (kind == "pmedian") parameters.set("p", 50);
    if (kind == "vrp" || kind == "pdp") parameters.set("useTimeWindows", true);
    if (kind == "scp" || kind == "mcp") parameters.set("radius", 40);
    if (kind == "mcp") parameters.set("p", 50);
    if (kind == "shortestpath" || kind == "maxflow") {
      parameters.set("startNode", nodes[1].id());
      parameters.set("endNode", nodes[nodes.size() - 3].id());
    }
    app::Problem problem = s.addProblem(kind, kind + " " + std::to_string(p / 10 + 1), parameters);
    if (kind == "mincostflow" || kind == "maxflow" || kind == "shortestpath") problem.setNetwork("Road");
    // Problems whose index is a multiple of five use no variant, which concerns the kinds "vrp"
    // and "scp". For the others the variant goes with the kind: each "mincostflow" problem, at
    // index 7, 17 and so on, uses V8.
    if (p % 5) problem.setVariant("V" + std::to_string(1 + p % 10));
  }
  return s;
}

// The studio's main window over one document, and the timing of its steps.
class Window {
 public:
  // An empty set means that no step was named, and then all of them run.
  explicit Window(std::set<std::string> only) : only_(std::move(only)) {}

 protected:
  void startWindow() {
    // The preferences live in the temporary folder and the secrets in memory, so a run neither
    // reads nor changes the settings of the person who starts it.
    window_ = app::main({}, host_, app::AppScreens::studio(),
                        {.preferencesFile = dir_.filePath(QStringLiteral("prefs.ini")),
                         .secrets = std::make_unique<app::MemorySecretStore>()});
    window_->resize(1440, 900);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) std::printf("  the window was not exposed\n");
    drain();
  }

  // A new window that opens the file through its file operations (timed).
  bool openInWindow(const std::string& path) {
    // Done outside the step, so creating and showing the window does not count as part of opening
    // the file.
    startWindow();
    step(kOpen, 1, [&](int) {
      finish(screen().fileOps().openPath(path));
      drain();
      // repaint() paints before it returns, whereas update() would only schedule the painting.
      // That is why the steps call it: the time of the painting falls inside the measurement.
      window_->repaint();
    });
    // An open document has a chosen problem, so a missing name is taken as failure and run() ends
    // early. The steps after this dereference problemName without asking again.
    if (!state().problemName) {
      std::printf("  the scenario did not open\n");
      return false;
    }
    map_ = window_->findChild<app::map::MapWidget*>();
    return true;
  }

  // Map repaints after pans by `by` to and fro and after zoom steps in and out.
  void panAndZoom(const std::string& tag, QPointF by) {
    // Even runs pan by the offset and odd ones back, so the view stays near its place; after 11
    // runs it is left one pan further. The tag becomes part of the step's name, and STEPS has to
    // give the name with it.
    step(("map repaint after a pan" + tag).c_str(), 11, [&](int i) {
      app::map::MapCamera c = map_->camera();
      c.panBy(i % 2 ? -by : by);
      map_->setCamera(c);
      map_->repaint();
    });
    // The number of runs is even, so there are as many steps in as out.
    step(("map repaint after a zoom step" + tag).c_str(), 10, [&](int i) {
      map_->zoomStep(i % 2 ? -1 : 1);
      map_->repaint();
    });
  }

  // Adds a node at the place of every `stride`-th one, then deletes the selected node.
  void addAndDeleteNodes(const std::vector<app::Node>& nodes, std::size_t stride) {
    // Reads the nodes at 0, stride, and so on up to 4 * stride, so the list must be longer than
    // that: a stride of 13 needs at least 53 nodes.
    step("add a node", 5, [&](int i) {
      state().addNode(nodes[static_cast<std::size_t>(i) * stride].position());
      drain();
      window_->repaint();
    });
    // The step chooses no node itself and works on whatever selection it finds, so its place right
    // after the adding matters.
    step("delete the selected node", 5, [&](int) {
      state().deleteNode();
      drain();
      window_->repaint();
    });
  }

  // Scrolls the table of that name to its end (even runs) or back to its start.
  void scrollToAnEnd(const char* table, int i) {
    // The table is found by its object name. If the screen has none of that name, the run does
    // nothing, and the time printed is merely that of the search.
    auto* rows = window_->findChild<app::RowTable*>(QLatin1String(table));
    if (!rows) return;
    QScrollBar* bar = rows->verticalScrollBar();
    bar->setValue(i % 2 ? bar->minimum() : bar->maximum());
    drain();
    window_->repaint();
  }

  // The cast is unchecked: it relies on startWindow having opened the window with the studio's
  // screens. Neither accessor may be used before startWindow or after run() has reset the window.
  app::MainScreen& screen() { return *static_cast<app::MainScreen*>(window_->home()); }
  app::AppState& state() { return window_->state(); }

  void showTab(int i, app::DataTab tab) {
    // Odd runs go back to the parameters, so the even ones each have a real change of tab to show.
    // With an odd number of runs the last one leaves the tab itself on screen, where the following
    // steps find it.
    state().setTab(i % 2 ? app::DataTab::parameters : tab);
    drain();
    window_->repaint();
  }

  // Steps left out of the ones asked for are skipped, but for the opening.
  void step(const char* name, int runs, const std::function<void(int)>& body) {
    // Names are compared in full. A step that is skipped does not run its body, so nothing that
    // later steps depend on should be set up only inside one; such setup stands between the steps.
    if (!only_.empty() && !only_.count(name)) {
      if (name == std::string_view(kOpen)) body(0);
      return;
    }
    const Figures f = timed(runs, body);
    std::printf("  %-42s %9.1f ms  (slowest %.1f, %d runs)\n", name, f.median, f.worst, runs);
    // Flushed so that each result shows up as soon as it is there, also when the output goes to a
    // file or a pipe.
    std::fflush(stdout);
  }

  std::set<std::string> only_;
  // The order of these members matters, since they are destroyed in reverse: the window goes
  // first, then the host it was given, and last the folder that holds its document and
  // preferences.
  QTemporaryDir dir_;
  app::ChannelHost host_;
  std::unique_ptr<app::CarvantaApp> window_;
  // Belongs to the window and is found once after the opening; it must not be used once window_
  // has been reset.
  app::map::MapWidget* map_ = nullptr;
};

// Runs the steps for one module at one size. The object is good for a single run(), which closes
// the window at its end, and the steps build on the state that earlier ones leave, so their order
// is part of the measurement.
class Bench : public Window {
 public:
  Bench(std::string module, std::int64_t nodes, std::set<std::string> only, bool roads, bool solve)
      : Window(std::move(only)), module_(std::move(module)), nodes_(nodes), roads_(roads), solve_(solve) {}

  void run(const std::vector<app::City>& cities) {
    const auto g0 = Clock::now();
    app::Scenario scenario = generated(module_, nodes_, cities);
    if (!roads_) scenario.matrix().set("matrixSource", "beeline");
    const double generateMs = std::chrono::duration<double, std::milli>(Clock::now() - g0).count();
    const std::string path = dir_.filePath(QStringLiteral("bench.crva")).toStdString();
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // in the file before the window opens it.
    std::ofstream(path, std::ios::binary) << scenario.toText();
    std::printf("%s %lld nodes (generated in %.0f ms)\n", module_.c_str(),
                static_cast<long long>(scenario.nodes().size()), generateMs);
    std::fflush(stdout);

    if (!openInWindow(path)) return;
    panAndZoom("", QPointF(40, 0));
    // Taken once before any edit; the later steps draw their ids and positions from this list and
    // not from the current document.
    const std::vector<app::Node> nodes = state().scenario().nodes();
    auto pointOf = [&](std::size_t k) {
      // The factor is a prime, which scatters successive picks over the list: with 1,000 nodes k =
      // 1 gives node 919 and k = 2 node 838. The camera is asked on each call, so the point fits
      // the view as it is at that moment.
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
      // Another prime stride, so that neighbouring runs choose nodes far apart in the list: of
      // 1,000 nodes 0, 729, 458 and so on.
      state().selectNode(nodes[(static_cast<std::size_t>(i) * 104729) % nodes.size()].id());
      drain();
      window_->repaint();
    });
    // Between the steps, hence neither timed nor left out when STEPS names only some; the
    // keystrokes below go to a field for the selected node.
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
      // The name differs in each run, so every edit changes something. There is no drain or
      // repaint here: the figure covers the edit and the check alone, without the refresh of the
      // panels.
      state().edit([&](app::Scenario& s) { s.node(nodes[5].id())->set("name", "Edit " + std::to_string(i)); });
      (void)state().nodeProblems();
    });
    addAndDeleteNodes(nodes, 1);
    step("keystroke in a number field", 11, [&](int i) {
      // Takes the visible number field whose object name sorts first, so the choice does not hang
      // on the order in which the children are found. The coordinates are passed over, as typing
      // there would change the node's place.
      app::NumberField* number = nullptr;
      if (auto* form = window_->findChild<QWidget*>(QStringLiteral("nodeForm")))
        for (auto* field : form->findChildren<app::NumberField*>())
          if (field->isVisible() && field->objectName() != QStringLiteral("lat") &&
              field->objectName() != QStringLiteral("lon") && (!number || field->objectName() < number->objectName()))
            number = field;
      if (!number) return;
      number->input()->setFocus();
      // Types the digits 1 to 9 in turn and then starts again at 1, never a 0.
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
      // Three pages down, then back to the top on every fourth run (3 and 7). A value past the end
      // is cut off by the scroll bar itself.
      bar->setValue(i % 4 == 3 ? 0 : bar->value() + bar->pageStep());
      drain();
      window_->repaint();
    });
    step("scroll the nodes table to its end", 3, [&](int i) {
      scrollToAnEnd("nodeTable", i);
    });
    step("filter chip: one role", 5, [&](int i) {
      const auto roles = state().problemRoles();
      // Even runs set the filter to the problem's last role and odd ones take it off; a problem
      // without roles never gets a filter.
      state().setNodeFilter(i % 2 || roles.empty() ? std::nullopt : std::optional<std::string>(roles.back()));
      drain();
      window_->repaint();
    });
    if (state().network()) step("show the network tab", 5, [&](int i) { showTab(i, app::DataTab::network); });

    if (solve_) {
      // The whole round trip through the backend, and the longest time the
      // window did not take its events meanwhile (what a person sees as a freeze).
      step("solve round trip", 1, [&](int) {
        // Measures how long the event loop was held up: a timer due every millisecond notes the
        // time since its last beat. If some work keeps the thread for 80 ms, the next beat comes
        // that much late and the longest gap becomes about 80.
        QElapsedTimer sinceLast;
        double longest = 0;
        QTimer beat;
        // The timer is declared after the values its handler refers to, so it is destroyed before
        // them and cannot fire on variables that are gone.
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
    // The solution is stored together with the edit count and the structure it belongs to, read
    // now, after the edits above. That makes it count as current until the edit further down. It
    // also replaces whatever --solve had put under this problem.
    const auto [edges, ids] = state().structure();
    state().solutions[*state().problemName] =
        app::SolutionState{solutionFor(module_, state()), state().editCount, edges, ids};
    state().selectNode(std::nullopt);
    step("show the solution tab", 5, [&](int i) { showTab(i, app::DataTab::solution); });
    // The workbook is built and thrown away, so writing a file is not part of the time.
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
    // The paste steps build on this one: the first needs the copied rows and the second the dialog
    // that the first has opened, so to time "paste: apply" STEPS has to name all three.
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
      // The click only starts the work. The edit count is noted beforehand, and its change is the
      // sign that the rows have arrived in the document; if it does not change, the wait ends
      // after 60 seconds and the step shows about that time.
      const int edits = state().editCount;
      QTest::mouseClick(apply, Qt::LeftButton);
      const auto limit = Clock::now() + std::chrono::seconds(60);
      while (state().editCount == edits && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      drain();
      window_->repaint();
    });
    std::printf("  nodes after the paste: %zu\n", state().scenario().nodes().size());
    // Waits for the app to finish closing while the window still exists, and only then destroys
    // it; the temporary folder outlasts both.
    finish(state().quit());
    window_.reset();
    drain();
  }

 private:
  std::string module_;
  std::int64_t nodes_;
  bool roads_;
  bool solve_;
};

// Stored solutions of the wide document's sizes: 1,000 tours of 20 customers
// for a vrp problem, 5,000 pickups in 1,000 tours for a pdp problem, 5,000
// candidate locations for a wlp problem and 20,000 flow edges for a flow
// problem.
app::JsonObject wideSolution(const std::string& kind, app::AppState& state) {
  const std::vector<app::Node> nodes = state.scenario().nodes();
  auto withRole = [&](std::string_view role) {
    std::vector<std::string> ids;
    for (const app::Node& n : nodes)
      if (plays(n, role)) ids.push_back(n.id());
    return ids;
  };
  app::JsonObject results;
  if (kind == "vrp" || kind == "pdp") {
    const std::vector<std::string> depots = withRole("depot");
    std::vector<std::string> stops;
    app::JsonArray requests;
    if (kind == "vrp") {
      stops = withRole("customer");
      // The minimum makes this a pure cut: a plain resize to 20,000 would fill a shorter list with
      // empty ids.
      stops.resize(std::min<std::size_t>(stops.size(), 20000));
    } else {
      for (const app::Node& n : nodes)
        if (plays(n, "pickup") && stops.size() < 10000) {
          const std::string to = n["deliveryTo"].asString();
          requests.push(app::makeObject("pickup", n.id(), "delivery", to, "vehicle",
                                        "Truck " + std::to_string(1 + stops.size() / 10), "amount", 2, "direct",
                                        30, "ride", 45, "detour", 1.5));
          // Pickup and delivery go in side by side, and toursOf cuts after an even number of
          // stops, so both always land in the same tour, ten pairs to a full one. The limit of
          // 10,000 stops therefore means 5,000 requests.
          stops.push_back(n.id());
          stops.push_back(to);
        }
    }
    results.set("routes", toursOf(depots, stops, true));
    // Only the pairs of a "pdp" problem fill this list; for a "vrp" problem the member is left out
    // rather than set empty.
    if (!requests.empty()) results.set("requests", requests);
  } else if (kind == "wlp") {
    const std::vector<std::string> sites = withRole("candidate"), customers = withRole("customer");
    app::JsonObject byNode;
    // The same pattern as in solutionFor, with every third site open, but here every customer is
    // served. The sites are never empty where there are customers, since node 0 of the document is
    // a candidate.
    for (std::size_t i = 0; i < sites.size(); ++i)
      byNode.set(sites[i], app::makeObject("open", i % 3 == 0 ? 1 : 0, "load", 10, "nrOfAssigned", 3));
    app::JsonArray assignments;
    for (std::size_t i = 0; i < customers.size(); ++i)
      assignments.push(app::makeObject("from", sites[(i * 3) % sites.size()], "to", customers[i], "flow", 2, "value",
                                       1.25));
    results.set("nodes", byNode);
    results.set("assignments", assignments);
  } else {
    app::JsonArray edges;
    if (const auto network = state.network())
      for (const app::Edge& e : network->edges()) {
        // Stops at 20,000 edges, however many more the network has.
        if (edges.size() == 20000) break;
        edges.push(app::makeObject("from", e.from(), "to", e.to(), "flow", 3, "rate", 1.5));
      }
    results.set("edges", edges);
  }
  return app::makeObject("format", "carvantaSolution", "status", "solution", "results", results);
}

// The wide document: switching problems, variants and tabs, structure edits, the
// map near the ground with its labels, the solution views of each kind and a
// solve whose answer comes from a stand-in backend (this program, see main).
class WideBench : public Window {
 public:
  // self is the path of this very program, which solve() sets as the backend's executable.
  WideBench(std::int64_t nodes, std::set<std::string> only, std::string self)
      : Window(std::move(only)), nodes_(nodes), self_(std::move(self)) {}

  void run() {
    const auto g0 = Clock::now();
    const app::Scenario scenario = wideScenario(nodes_);
    const std::string text = scenario.toText();
    const std::string path = dir_.filePath(QStringLiteral("wide.crva")).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    std::size_t edges = 0;
    for (const app::Network& n : scenario.networks()) edges += n.edges().size();
    std::printf("wide %zu nodes, %zu edges, %zu problems, %zu variants, %.1f MB (made in %.0f ms)\n",
                scenario.nodes().size(), edges, scenario.problems().size(), scenario.variants().size(),
                static_cast<double>(text.size()) / 1e6,
                std::chrono::duration<double, std::milli>(Clock::now() - g0).count());
    std::fflush(stdout);

    if (!openInWindow(path)) return;
    const std::vector<app::Node> nodes = state().scenario().nodes();
    std::vector<std::string> problems;
    for (const app::Problem& p : state().scenario().problems()) problems.push_back(p.name());
    step("choose another problem", 10, [&](int i) {
      // Steps of 7 through 50 problems whose kinds repeat every ten: the indices are 1, 8, 15, 22,
      // 29, 36, 43, 0, 7 and 14, so the ten runs meet each kind exactly once.
      state().chooseProblem(problems[static_cast<std::size_t>(i * 7 + 1) % problems.size()]);
      drain();
      window_->repaint();
    });
    step("choose another variant", 10, [&](int i) {
      // Runs 4 and 9 go back to no variant; the others choose V1 to V4 and V6 to V9, names that
      // wideScenario has given.
      state().chooseVariant(i % 5 == 4 ? std::nullopt : std::optional<std::string>("V" + std::to_string(1 + i)));
      drain();
      window_->repaint();
    });
    step("save", 3, [&](int) {
      finish(screen().fileOps().save());
      drain();
    });
    // A flow problem on the network of every node.
    state().chooseProblem("mincostflow 1");
    drain();
    step("show the network tab", 5, [&](int i) { showTab(i, app::DataTab::network); });
    // Set again outside the step, so the tab is right for the edge steps even if the one above was
    // left out.
    state().setTab(app::DataTab::network);
    drain();
    step("select an edge (list)", 7, [&](int i) {
      // The modulus stays below the 2n - 3 edges that wideScenario makes, so the index is valid.
      // With 20,000 nodes run 1 gives 85863 % 39996 = 5871 and run 2 gives 71726 % 39996 = 31730.
      state().selectEdge(static_cast<int>((static_cast<std::size_t>(i) * 15485863) % 100000 % (2 * nodes.size() - 4)));
      drain();
      window_->repaint();
    });
    step("scroll the edge table to its end", 3, [&](int i) {
      scrollToAnEnd("edgeTable", i);
    });
    state().setTab(app::DataTab::nodes);
    drain();
    step("rename a node (its id typed and Return)", 5, [&](int i) {
      state().selectNode(nodes[(static_cast<std::size_t>(i) * 1009 + 3) % nodes.size()].id());
      drain();
      auto* idInput = window_->findChild<QWidget*>(QStringLiteral("idInput"));
      auto* line = idInput ? idInput->findChild<QLineEdit*>() : nullptr;
      if (!line) return;
      line->setFocus();
      // With all the text selected the first key replaces the old id; otherwise the new one would
      // be typed into it. The number in "Hub%1" keeps the ids distinct from run to run.
      line->selectAll();
      QTest::keyClicks(line, QStringLiteral("Hub%1").arg(i));
      QTest::keyClick(line, Qt::Key_Return);
      drain();
      window_->repaint();
    });
    addAndDeleteNodes(nodes, 13);
    step("new variant (a copy of the problem's)", 3, [&](int i) {
      state().newVariant("Copy " + std::to_string(i));
      drain();
      window_->repaint();
    });
    step("delete a variant", 3, [&](int) {
      // Asked again in each run, because the deletion before it changes which variant the problem
      // has. Without one only the refresh and the repaint are timed.
      const auto variant = state().problem() ? state().problem()->variant() : std::nullopt;
      if (variant) state().deleteVariant(*variant);
      drain();
      window_->repaint();
    });
    step("duplicate the problem", 3, [&](int) {
      state().duplicateProblem(*state().problemName);
      drain();
      window_->repaint();
    });
    step("delete the problem", 3, [&](int) {
      // Deletes whichever problem is chosen at that moment, as many in all as the step before has
      // added. The next choice is therefore made by name and does not build on what is left
      // selected here.
      state().deleteProblem(*state().problemName);
      drain();
      window_->repaint();
    });
    state().chooseProblem("vrp 1");
    drain();
    // Near the ground over the densest part, where the labels show.
    const app::GeoPoint centre = nodes[nodes.size() / 2].position();
    step("zoom in step by step to the labels", 1, [&](int) {
      app::map::MapCamera c = map_->camera();
      c.center = centre;
      map_->setCamera(c);
      // Counts up from the whole part of the zoom: from 4.6 it makes 7 steps, for z = 4 to 10. The
      // one run covers all of them with their repaints; at 11 or more there is nothing to do.
      for (int z = static_cast<int>(c.zoom); z < 11; ++z) {
        map_->zoomStep(1);
        map_->repaint();
      }
    });
    panAndZoom(" with labels", QPointF(120, 40));
    step("select a node near the ground", 7, [&](int i) {
      state().selectNode(nodes[nodes.size() / 2 + static_cast<std::size_t>(i)].id());
      drain();
      window_->repaint();
    });
    {
      app::map::MapCamera c = map_->camera();
      // The corners are the bounds within which wideScenario draws its positions, so the steps
      // that follow start with all nodes in view.
      c.fit(std::vector<app::GeoPoint>{{36, -9}, {60, 30}});
      map_->setCamera(c);
      drain();
    }

    // Has to come before solve(), which replaces the backend in the settings: the refusal is to
    // come from the real one.
    refusedByTheBackend();
    solve();
    for (const std::string kind : {"vrp", "pdp", "wlp", "mincostflow"}) showSolution(kind);
    finish(state().quit());
    window_.reset();
    drain();
  }

 private:
  // The solve button with the backend of this build, when every edge holds a
  // member the backend does not know: its answer names each edge (one line per
  // edge, 2 MB at 20,000 nodes), shown in the status bar and the error dialog.
  void refusedByTheBackend() {
    state().chooseProblem("mincostflow 1");
    drain();
    // The edge's data is wrapped as an object that refers to the same content, so set() writes
    // into the document. The member is removed again at the end of this method, or the later steps
    // would carry it along.
    state().edit([](app::Scenario& s) {
      for (const app::Network& n : s.networks())
        for (const app::Edge& e : n.edges()) app::JsonObject(e.data()).set("note", "checked");
    });
    drain();
    auto* button = window_->findChild<QPushButton*>(QStringLiteral("solveButton"));
    if (!button) return;
    step("solve button: refused by the backend (a line per edge)", 1, [&](int) {
      QTest::mouseClick(button, Qt::LeftButton);
      // The dialog is the sign that the answer has been received and shown; the limit keeps the
      // bench from hanging if none appears.
      const auto limit = Clock::now() + std::chrono::seconds(240);
      while (!window_->findChild<QWidget*>(QStringLiteral("errorDialog")) && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      drain();
      window_->repaint();
    });
    std::printf("  (%s, %zu characters)\n", state().lastStatus.value_or("?").c_str(),
                state().statusMessage.value_or("").size());
    step("keystroke in the node name with that message shown", 5, [&](int i) {
      state().edit([&](app::Scenario& s) { s.nodes()[5].set("name", "Edit " + std::to_string(i)); });  // as a keystroke
      drain();
      window_->repaint();
    });
    if (auto* dialog = window_->findChild<QWidget*>(QStringLiteral("errorDialog"))) {
      // The dialog is closed by key as a person would do it, so that it does not stay over the
      // window during the remaining steps.
      QTest::keyClick(dialog, Qt::Key_Escape);
      drain();
    }
    state().edit([](app::Scenario& s) {
      for (const app::Network& n : s.networks())
        for (const app::Edge& e : n.edges()) app::JsonObject(e.data()).remove("note");
    });
    drain();
  }

  // Sends the problem to the stand-in backend, which answers every solve with
  // the solution in its file: the request's text, the pipe, the answer's
  // parsing and its adoption are the app's.
  void solve() {
    state().chooseProblem("vrp 1");
    drain();
    const std::string answer = dir_.filePath(QStringLiteral("answer.json")).toStdString();
    // Written before the first solve, because answerWith reads the file just once, at its start.
    // The temporary stream is closed at the end of the statement.
    std::ofstream(answer, std::ios::binary) << app::writeJsonLine(wideSolution("vrp", state()));
    app::BackendSettings settings = state().backendSettings();
    settings.executable = self_;
    // These two arguments make argc 3 in the started program, which is how main recognises that it
    // is to answer and not to measure.
    settings.arguments = {"--answer-with", answer};
    finish(state().setBackendSettings(settings));
    step("solve with a stand-in backend (the first: its start)", 1, [&](int) {
      finish(state().solve());
      drain();
      window_->repaint();
    });
    step("solve with a stand-in backend", 3, [&](int) {
      finish(state().solve());
      drain();
      window_->repaint();
    });
    std::printf("  (%s) %.200s\n", state().lastStatus.value_or("?").c_str(), state().statusMessage.value_or("").c_str());
  }

  void showSolution(const std::string& kind) {
    const std::string problem = kind + " 1";
    // The problem is chosen first, since structure() and the solution below are taken from the
    // current state.
    state().chooseProblem(problem);
    state().setTab(app::DataTab::parameters);
    drain();
    const auto [edges, ids] = state().structure();
    state().solutions[problem] = app::SolutionState{wideSolution(kind, state()), state().editCount, edges, ids};
    const std::string tag = " (" + kind + ")";
    step(("show the solution tab" + tag).c_str(), 5, [&](int i) { showTab(i, app::DataTab::solution); });
    step(("select a node with the solution shown" + tag).c_str(), 5, [&](int i) {
      state().selectNode(state().scenario().nodes()[static_cast<std::size_t>(i) * 104729 % nodes_].id(), true);
      drain();
      window_->repaint();
    });
    if (kind == "vrp" || kind == "pdp")
      step(("select a tour" + tag).c_str(), 5, [&](int i) {
        state().selectRoute(i * 97);
        drain();
        window_->repaint();
      });
    step(("solution workbook" + tag).c_str(), 1, [&](int) { (void)app::solutionXlsx(state()); });
    step(("copy the solution" + tag).c_str(), 1, [&](int) {
      // The button is found by its text in the interface's current language, and it must be
      // visible, as other panels may hold a button with the same text.
      const QString copy = QString::fromStdString(state().strings().call("ui.copy.solution"));
      for (auto* button : window_->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == copy) button->click();
      drain();
    });
    // Removed so that the solutions of the earlier kinds do not add to the figures of the later
    // ones.
    state().solutions.erase(problem);
    state().setTab(app::DataTab::parameters);
    drain();
  }

  std::int64_t nodes_;
  std::string self_;
};

// The stand-in backend of the wide bench: "ready", then every solve is a job
// that ends at once with the solution read from `answerFile`.
int answerWith(const std::string& answerFile) {
  std::ifstream in(answerFile, std::ios::binary);
  // The text goes unparsed into a reply that takes a single line, so newlines at its end are cut
  // off; one left in would split the message in two.
  std::string solution((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!solution.empty() && solution.back() == '\n') solution.pop_back();
  std::printf("{\"jsonrpc\":\"2.0\",\"method\":\"ready\",\"params\":{\"version\":\"bench\",\"protocol\":1}}\n");
  // Output to a pipe is buffered in full, so without a flush the app would wait for a message that
  // still sits in this process. The loop flushes after each request for the same reason.
  std::fflush(stdout);
  int jobs = 0;
  for (std::string line; std::getline(std::cin, line);) {
    // The request is searched as text and not parsed: the first "id": must be the request's own
    // and be followed directly by the number, which atoll reads up to the next character that is
    // no digit. A line without an id is a notification and gets no reply.
    const auto idAt = line.find("\"id\":");
    if (idAt == std::string::npos) continue;
    const long long id = std::atoll(line.c_str() + idAt + 5);
    if (line.find("\"method\":\"solveScenario\"") != std::string::npos) {
      const std::string job = "job" + std::to_string(++jobs);
      // The reply with the job's id goes out before the status message, because the receiver can
      // only match the status to a job it already knows.
      std::printf("{\"jsonrpc\":\"2.0\",\"id\":%lld,\"result\":{\"id\":\"%s\",\"status\":\"waiting\",\"message\":\"\"}}\n", id,
                  job.c_str());
      std::printf("{\"jsonrpc\":\"2.0\",\"method\":\"jobStatus\",\"params\":{\"id\":\"%s\",\"status\":\"solution\","
                  "\"message\":\"Solution has been found\"}}\n",
                  job.c_str());
    } else if (line.find("\"method\":\"result\"") != std::string::npos) {
      // Always names the latest job, whatever the request asks for, which suits a client that
      // solves one problem at a time.
      std::printf("{\"jsonrpc\":\"2.0\",\"id\":%lld,\"result\":{\"id\":\"job%d\",\"status\":\"solution\",\"message\":"
                  "\"Solution has been found\",\"solution\":%s}}\n",
                  id, jobs, solution.c_str());
    } else if (line.find("\"method\":\"shutdown\"") != std::string::npos) {
      std::printf("{\"jsonrpc\":\"2.0\",\"id\":%lld,\"result\":null}\n", id);
      std::fflush(stdout);
      return 0;
    } else {
      // -32601 is the JSON-RPC code for an unknown method; each request with an id thus gets some
      // reply, and the app is not left waiting.
      std::printf("{\"jsonrpc\":\"2.0\",\"id\":%lld,\"error\":{\"code\":-32601,\"message\":\"not here\"}}\n", id);
    }
    std::fflush(stdout);
  }
  // The end of the input also ends the process, so it does not linger when the app closes the pipe
  // without a shutdown request.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before anything else, so the answering process starts without Qt and its standard
  // output holds nothing but protocol lines.
  if (argc == 3 && std::string_view(argv[1]) == "--answer-with") return answerWith(argv[2]);
  // Has to be set before the QApplication is created, which picks its platform at that point.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CARV_TILE_URL", "");
  // --solve: the backend of this build, its logs in a folder of the bench's own.
  if (!qEnvironmentVariableIsSet("CARV_STDIO")) {
    // The program and its arguments are set together and only when CARV_STDIO is not given, so
    // another backend does not receive arguments meant for this one.
    qputenv("CARV_STDIO", CARVANTA_STDIO_PROGRAM);
    qputenv("CARV_STDIO_ARGS", "--noMatrixCache --osmConfig=");
  }
  // Declared before the application and so removed after it, when nothing writes logs any more.
  QTemporaryDir logs;
  if (!qEnvironmentVariableIsSet("CARV_LOG_DIR")) qputenv("CARV_LOG_DIR", logs.path().toUtf8());
  QApplication application(argc, argv);
  std::vector<std::string> args;
  bool roads = false, solve = false;
  // The two flags may stand anywhere; what is left keeps its order as sizes, modules and steps, so
  // steps can only be given after the other two.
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
      // "wide" is no module but selects the wide document, which uses neither the list of cities
      // nor the two flags.
      if (module == "wide") {
        WideBench(std::stoll(size), only, QCoreApplication::applicationFilePath().toStdString()).run();
        continue;
      }
      // An error in one combination, such as an unknown module or a size that is no number, is
      // printed and the next one still runs.
      try {
        // The object lives for this statement only, so each combination starts with a new window
        // and a new temporary folder.
        Bench(module, std::stoll(size), only, roads, solve).run(cities);
      } catch (const std::exception& e) {
        std::printf("%s %s: %s\n", module.c_str(), size.c_str(), e.what());
      }
    }
  return 0;
}
