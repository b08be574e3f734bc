// Prints the median times of the solution tab on the offscreen platform for a
// warehouse-location solution with 50 candidates and 5,000 customers: one
// rebuild from the state, and one tap on an assignment row (the selection
// set and the tab rebuilt).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/json_text.h"
#include "app/ui/row_table.h"
#include "app/ui/solution_tab/solution_tab.h"
#include "bench/app_bench_state.h"
#include "bench/median_ms.h"

namespace {

using bench::medianMs;

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt chooses its platform plugin while this object is constructed, so the variable has to be set
  // before it.
  QApplication application(argc, argv);
  constexpr int kCandidates = 50, kCustomers = 5000;

  // The JSON is assembled as text: `results` is opened here, filled with one entry per candidate
  // and closed only after the assignments are complete.
  std::string nodes, results = R"({"nodes": {)", assignments;
  for (int i = 0; i < kCandidates; ++i) {
    const std::string id = "W" + std::to_string(i);
    nodes += (nodes.empty() ? "" : ",") + std::string(R"({"id": ")") + id + R"(", "coordinates": [52.)" +
             std::to_string(i) + R"(, 13.4], "roles": ["candidate"], "capacity": 200, "fixedCost": 10})";
    // Odd candidates are open and even ones closed, which gives the 25 of 50 that the summary
    // states.
    results += (i ? "," : "") + std::string("\"") + id + R"(": {"open": )" + (i % 2 ? "1" : "0") +
               R"(, "load": 190, "capacity": 200, "utilization": 0.95, "nrOfAssigned": 200, "fixedCost": 10})";
  }
  for (int i = 0; i < kCustomers; ++i) {
    const std::string id = "C" + std::to_string(i);
    // The leading comma is unconditional because the candidates already stand in the list.
    nodes += R"(,{"id": ")" + id + R"(", "coordinates": [51.)" + std::to_string(i) +
             R"(, 13.2], "roles": ["customer"], "demand": 3})";
    // Customers 99, 199 and so on get no assignment: 50 of 5,000, which leaves 4,950 rows.
    if (i % 100 == 99) continue;  // some stay unserved
    // The formula yields the odd numbers 1 to 49, so only open candidates serve; customer 26 goes
    // to W3.
    assignments += (assignments.empty() ? "" : ",") + std::string(R"({"from": "W)") + std::to_string(1 + 2 * (i % 25)) +
                   R"(", "to": ")" + id + R"(", "flow": 3, "value": 1.25, "costs": 3.75})";
  }
  results += R"(}, "assignments": [)" + assignments + R"(], "summary": {"nrOfOpen": 25, "totalFixedCosts": 250}})";
  const std::string scenario = R"({"format": "carvanta", "version": 1, "id": "b", "name": "B",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"}, "nodes": [)" +
                               nodes + R"(], "problems": [{"name": "W", "type": "wlp"}]})";

  bench::AppBenchState bench;
  app::AppState& state = bench.state;
  state.openScenario(app::Scenario::parse(scenario));
  state.chooseProblem("W");
  // Taken after the problem is chosen, since the solution is stored with this structure and the
  // state's current edit count.
  const auto [edges, ids] = state.structure();
  state.solutions["W"] = app::SolutionState{
      app::readJson(R"({"status": "solution", "valueUnit": "costs", "results": )" + results + "}").asObject(),
      state.editCount, edges, ids};

  app::SolutionTab tab(state, {}, {});
  tab.resize(700, 900);
  tab.show();
  // Handles the events of the first showing now, so that they do not count in the first timed
  // rebuild.
  QCoreApplication::processEvents();
  const double rebuild = medianMs(11, [&] {
    tab.refresh();
    QCoreApplication::processEvents();
  });
  std::printf("solution tab, %d customers, rebuild: %.2f ms\n", kCustomers, rebuild);
  int index = 0;
  const double tap = medianMs(11, [&] {
    // Each run selects another row, so no run repeats a selection that is already set.
    state.selectFlow(index++);
    // Nothing calls the tab directly here. Both passes over the event queue are timed, so that
    // work the first one leaves queued can count as well.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  });
  std::printf("solution tab, %d customers, tap on an assignment until shown: %.2f ms (tables: %zu)\n", kCustomers, tap,
              tab.tables().size());
  return 0;
}
