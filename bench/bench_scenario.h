#pragma once
// The start of a benchmark scenario: its header and `count` nodes spread over the
// Berlin area (the same places every run), every fifth one playing `fifthRole` and
// the others customers with a demand of 1. The caller closes the node list.
#include <random>
#include <string>

namespace bench {

inline std::uniform_real_distribution<double> benchLatitudes() { return std::uniform_real_distribution(52.0, 52.8); }
inline std::uniform_real_distribution<double> benchLongitudes() { return std::uniform_real_distribution(12.8, 14.0); }

inline std::string scenarioWithNodes(int count, const char* fifthRole) {
  std::mt19937 random(7);
  auto lat = benchLatitudes(), lon = benchLongitudes();
  std::string text = R"({"format": "carvanta", "version": 1, "id": "b", "name": "B",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"}, "nodes": [)";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    text += R"({"id": "N)" + std::to_string(i) + R"(", "name": "Node )" + std::to_string(i) + R"(", "coordinates": [)" +
            std::to_string(lat(random)) + ", " + std::to_string(lon(random)) + R"(], "roles": [")" +
            (i % 5 == 0 ? fifthRole : "customer") + R"("], "demand": 1})";
  }
  return text;
}

}  // namespace bench
