// Figures of the web-service client: a 2500 x 2500 distance and duration table
// assembled step by step from the answers of the fake openrouteservice (one
// source row per request, as the 2500-cell limit demands), and the plausibility
// check over a table of 1000 x 2500 cells with some empty cells.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "osm_data/matrix.h"
#include "osm_data/testing/fakeServices.h"

namespace {

using base::Json;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// n points on a grid of about 60 x 40 km.
Json gridPoints(int n) {
  Json points = Json::array();
  for (int i = 0; i < n; ++i)
    points.push_back(Json::array({52.3 + 0.35 * (i % 50) / 50.0, 13.0 + 0.9 * (i / 50) / 50.0}));
  return points;
}

void assembleTable() {
  osm_data::testing::FakeOrs ors;
  ors.setMaxCells(2500);
  ors.setRecording(false);
  auto conf = std::make_shared<Json>(osm_data::testing::configurationOf({ors.matrixEntry()}, {}, {}, "", false));
  const Json points = gridPoints(2500);
  const auto start = Clock::now();
  osm_data::Matrix matrix(points, nullptr, nullptr, conf);
  const osm_data::LoadResult result = matrix.loadMatrix("car");
  const double seconds = secondsSince(start);
  const std::size_t requests = ors.requestCount();
  std::printf(
      "table 2500 x 2500 from the fake openrouteservice: %.2f s, %zu requests, %.2f ms per request, "
      "%.2f million cells/s, status %d %s (%s)\n",
      seconds, requests, 1000.0 * seconds / static_cast<double>(requests), 2500.0 * 2500.0 / seconds / 1e6,
      result.status, result.message.c_str(), matrix.matrixStatus().c_str());
}

void checkTable() {
  const int rows = 1000, cols = 2500;
  const Json points = gridPoints(cols);
  const Json coordinates = osm_data::transformCoords(points);
  std::vector<std::int64_t> sources(rows), destinations(cols);
  for (int i = 0; i < rows; ++i) sources[i] = i;
  for (int i = 0; i < cols; ++i) destinations[i] = i;
  Json distances = Json::array(), durations = Json::array();
  for (int r = 0; r < rows; ++r) {
    Json d = Json::array(), t = Json::array();
    for (int c = 0; c < cols; ++c) {
      if ((r * cols + c) % 50 == 7) {  // 2 % of the cells left empty by the service
        d.push_back(nullptr);
        t.push_back(nullptr);
        continue;
      }
      const double metres = osm_data::testing::fakeRoadDistance(coordinates[r], coordinates[c]);
      d.push_back(metres);
      t.push_back(osm_data::testing::fakeRoadDuration(metres));
    }
    distances.push_back(std::move(d));
    durations.push_back(std::move(t));
  }
  std::vector<double> runs;
  Json filled;
  for (int run = 0; run < 5; ++run) {
    Json dist = distances, dur = durations;
    const auto start = Clock::now();
    const osm_data::CheckResult result =
        osm_data::checkDistances({points, coordinates, sources, destinations, dist, dur});
    runs.push_back(secondsSince(start));
    filled = result.fillFactors;
  }
  std::sort(runs.begin(), runs.end());
  std::printf(
      "plausibility check of 1000 x 2500 cells: median %.1f ms (min %.1f, max %.1f), %.1f ns per cell, "
      "fill factors %s\n",
      1000 * runs[2], 1000 * runs.front(), 1000 * runs.back(), 1e9 * runs[2] / (rows * cols),
      base::writeProtocol(filled).c_str());
}

}  // namespace

int main() {
  checkTable();
  assembleTable();
  return 0;
}
