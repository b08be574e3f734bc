// The paste of a 10,000-row node table (parse, analysis and check) into a
// transportation problem and its application (added, then updated), the check
// of a pickup and delivery list of 10,000 rows whose pickups name later rows,
// the check of 10,000 edge rows against as many edges, the analysis of a paste of one line
// of 50,000 cells, the workbook of a solution with 10,000 connections (sheets
// and xlsx bytes) and that of a tour of 10,000 legs. Targets: below 300 ms each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/base/async_testing.h"
#include "app/base/json_text.h"
#include "app/model/solution_export.h"
#include "app/model/table_io.h"
#include "bench/app_bench_state.h"

namespace {

struct World : bench::AppBenchState {
  World() : AppBenchState("de") {}
};

// A coordinate as a German cell: 52,1234.
std::string degrees(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", value);
  std::string text = buf;
  text[text.find('.')] = ',';
  return text;
}

std::string paste(int rows) {
  std::string text = "Name;Breite;Länge;Angebot;Bedarf;Adresse\n";
  for (int i = 0; i < rows; ++i)
    text += "Ort " + std::to_string(i) + ";" + degrees(47 + (i % 800) / 100.0) + ";" + degrees(6 + (i % 900) / 100.0) +
            ";" + (i % 4 == 0 ? "12,5" : "") + ";" + (i % 4 == 0 ? "" : std::to_string(i % 17)) + ";Hauptstraße " +
            std::to_string(i) + ", Köln\n";
  return text;
}

void pasteAndCheck(benchmark::State& s) {
  World w;
  w.state.openScenario(app::Scenario::parse(
      R"({"format": "carvanta", "problems": [{"name": "Plan", "type": "tpp", "parameters": {}}]})"));
  w.state.problemName = "Plan";
  const std::string text = paste(10000);
  for (auto _ : s) {
    app::TableImport t(w.state, app::TableKind::nodes, text);
    const auto check = t.check();
    if (check.added != 10000) s.SkipWithError("rows were refused");
    benchmark::DoNotOptimize(check.changes.size());
  }
}
BENCHMARK(pasteAndCheck)->Unit(benchmark::kMillisecond);

// The same paste applied: 10,000 nodes added, then updated by pasting it again.
void pasteApplied(benchmark::State& s) {
  for (auto _ : s) {
    s.PauseTiming();
    World w;
    w.state.openScenario(app::Scenario::parse(
        R"({"format": "carvanta", "problems": [{"name": "Plan", "type": "tpp", "parameters": {}}]})"));
    w.state.problemName = "Plan";
    const std::string text = paste(10000);
    s.ResumeTiming();
    app::TableImport t(w.state, app::TableKind::nodes, text);
    const auto added = app::testing::await(t.apply([] { return false; }, [](int, int) {}));
    app::TableImport again(w.state, app::TableKind::nodes, text);
    const auto updated = app::testing::await(again.apply([] { return false; }, [](int, int) {}));
    if (added.added != 10000 || updated.updated != 10000) s.SkipWithError("rows were refused");
  }
}
BENCHMARK(pasteApplied)->Unit(benchmark::kMillisecond);

// The check of a pickup and delivery list of 10,000 rows pasted into a new
// scenario: 5,000 pickups, each naming by name a delivery of a later row, and a
// last delivery refused, so that the pickup naming it is refused on a second pass.
void pairPaste(benchmark::State& s) {
  World w;
  w.state.openScenario(app::Scenario::parse(
      R"({"format": "carvanta", "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})"));
  w.state.problemName = "Pairs";
  std::string text = "Name;Breite;Länge;Rollen;Menge;Liefern an\n";
  for (int i = 0; i < 5000; ++i)
    text += "Abholung " + std::to_string(i) + ";50,1;8,1;Abholung;1;Ziel " + std::to_string(i) + "\n";
  for (int i = 0; i < 5000; ++i)
    text += "Ziel " + std::to_string(i) + (i == 4999 ? ";95" : ";50,2") + ";8,2;Lieferung;;\n";
  for (auto _ : s) {
    app::TableImport t(w.state, app::TableKind::nodes, text);
    const auto check = t.check();
    if (check.added != 9998) s.SkipWithError("rows were refused");
  }
}
BENCHMARK(pairPaste)->Unit(benchmark::kMillisecond);

// The check of a paste of 10,000 edge rows that update the edges of a network of
// 10,000 edges (each row's edge is the reverse of an undirected one).
void edgePaste(benchmark::State& s) {
  World w;
  std::string nodes, edges, text = "Von;Nach;Kapazität\n";
  for (int i = 0; i < 10001; ++i)
    nodes += std::string(i ? "," : "") + R"({"id": "N)" + std::to_string(i) +
             R"(", "coordinates": [50, 8], "roles": ["transit"]})";
  for (int i = 0; i < 10000; ++i) {
    edges += std::string(i ? "," : "") + R"({"from": "N)" + std::to_string(i) + R"(", "to": "N)" +
             std::to_string(i + 1) + R"("})";
    text += "N" + std::to_string(i + 1) + ";N" + std::to_string(i) + ";5\n";
  }
  w.state.openScenario(app::Scenario::parse(
      R"({"format": "carvanta", "nodes": [)" + nodes + R"(], "networks": {"Road": {"directed": false, "edges": [)" +
      edges + R"(]}}, "problems": [{"name": "Flow", "type": "mincostflow", "network": "Road", "parameters": {}}]})"));
  w.state.problemName = "Flow";
  for (auto _ : s) {
    app::TableImport t(w.state, app::TableKind::edges, text);
    t.mode = app::ImportMode::update;
    const auto check = t.check();
    if (check.updated != 10000) s.SkipWithError("rows were refused");
  }
}
BENCHMARK(edgePaste)->Unit(benchmark::kMillisecond);

// A paste of one long line, a column per cell: 50,000 numbers without a header,
// and a header of 50,000 words that name no column and one cell of 1,000,000
// opening parentheses.
void wideLine(benchmark::State& s) {
  World w;
  w.state.openScenario(app::Scenario::parse(
      R"({"format": "carvanta", "problems": [{"name": "Flow", "type": "mincostflow", "parameters": {}}]})"));
  w.state.problemName = "Flow";
  std::string numbers, words;
  for (int i = 0; i < 50000; ++i) {
    numbers += (i ? ";" : "") + std::to_string(i);
    words += (i ? ";" : "") + std::string("Spalte ") + std::to_string(i);
  }
  for (auto _ : s) {
    const app::TableImport plain(w.state, app::TableKind::nodes, numbers + "\n");
    const app::TableImport headed(w.state, app::TableKind::nodes,
                                  "Name;" + std::string(1000000, '(') + ";" + words + "\nA\n");
    if (!headed.hasHeader) s.SkipWithError("the header was not recognised");
    benchmark::DoNotOptimize(plain.mapping.size());
  }
}
BENCHMARK(wideLine)->Unit(benchmark::kMillisecond);

void workbook(benchmark::State& s) {
  World w;
  std::string nodes, assignments;
  for (int i = 0; i < 100; ++i)
    nodes += std::string(i ? "," : "") + R"({"id": "S)" + std::to_string(i) +
             R"(", "coordinates": [50, 8], "roles": ["supplier"], "supply": 100})";
  for (int i = 0; i < 10000; ++i) {
    nodes += R"(, {"id": "C)" + std::to_string(i) + R"(", "name": "Kunde )" + std::to_string(i) +
             R"(", "coordinates": [51, 9], "roles": ["customer"], "demand": 1})";
    assignments += std::string(i ? "," : "") + R"({"from": "S)" + std::to_string(i % 100) + R"(", "to": "C)" +
                   std::to_string(i) + R"(", "flow": 1, "rate": )" + std::to_string(1.25 + i % 7) + "}";
  }
  w.state.openScenario(app::Scenario::parse(R"({"format": "carvanta", "nodes": [)" + nodes +
                                            R"(], "problems": [{"name": "Plan", "type": "tpp", "parameters": {}}]})"));
  w.state.problemName = "Plan";
  const auto solution =
      app::readJson(R"({"status": "solution", "valueUnit": "km", "results": {"summary": {"totalCosts": 5},
      "assignments": [)" +
                    assignments + "]}}")
          .asObject();
  w.state.solutions["Plan"] = app::SolutionState{solution, w.state.editCount, w.state.structure().first, {}};
  for (auto _ : s) {
    const std::string bytes = app::solutionXlsx(w.state, [] { return std::time_t{1767225600}; });
    benchmark::DoNotOptimize(bytes.size());
    s.counters["bytes"] = static_cast<double>(bytes.size());
  }
}
BENCHMARK(workbook)->Unit(benchmark::kMillisecond);

// The workbook of a vehicle routing solution of one tour over 10,000 customers
// with time windows (its legs sheet shows each destination's window).
void routeWorkbook(benchmark::State& s) {
  World w;
  std::string nodes = R"({"id": "D", "coordinates": [50, 8], "roles": ["depot"], "timeWindow": [0, 1440]})";
  std::string legs;
  for (int i = 0; i < 10000; ++i) {
    nodes += R"(, {"id": "C)" + std::to_string(i) + R"(", "name": "Kunde )" + std::to_string(i) +
             R"(", "coordinates": [51, 9], "roles": ["customer"], "demand": 1, "timeWindow": [480, 1020]})";
    legs += std::string(i ? "," : "") + R"({"from": ")" + (i ? "C" + std::to_string(i - 1) : std::string("D")) +
            R"(", "to": "C)" + std::to_string(i) + R"(", "value": 3, "amount": 1, "departure": )" +
            std::to_string(480 + i) + R"(, "travel": 1, "arrival": )" + std::to_string(481 + i) +
            R"(, "waiting": 0, "service": 1})";
  }
  w.state.openScenario(app::Scenario::parse(
      R"({"format": "carvanta", "units": {"time": "min"}, "nodes": [)" + nodes +
      R"(], "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": true}}]})"));
  w.state.problemName = "Tours";
  const auto solution =
      app::readJson(
          R"({"status": "solution", "valueUnit": "km", "results": {"routes": [{"vehicle": "V1", "capacity": 10000, "duration": 20000, "start": 480, "end": 20480, "legs": [)" +
          legs + "]}]}}")
          .asObject();
  w.state.solutions["Tours"] = app::SolutionState{solution, w.state.editCount, w.state.structure().first, {}};
  for (auto _ : s) {
    const std::string bytes = app::solutionXlsx(w.state, [] { return std::time_t{1767225600}; });
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(routeWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
