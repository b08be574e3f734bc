// Prints, for every module, size and seed asked for, the time of generate() with
// toText and the FNV-1a hash and length of the text, one line each:
//   generator_hashes SIZES MODULES SEEDS [COUNTRIES]
//   generator_hashes 100,500,2000 all 4711,4712,7 DE,AT,CH
// Run it before and after a change to the generator and compare the hashes: equal
// hashes mean equal documents. MODULES and COUNTRIES take "all"; the nodes are
// shared out over the groups as their default counts are (pdp's deliveries follow
// its pickups), with every default mean, and the seed also sets variation (0.2 to
// 0.4), whole numbers (odd seeds) and covering (seeds not 2 modulo 3).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/assets.h"
#include "app/model/generator/generator.h"
#include "app/modules/modules.h"

namespace {

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<std::string> listOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SIZES MODULES SEEDS [COUNTRIES]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> modules;
  if (std::string(argv[2]) == "all")
    for (const app::ModuleSpec* m : app::modules()) modules.push_back(m->id);
  else
    modules = listOf(argv[2]);
  std::set<std::string> countries;
  if (argc > 4 && std::string(argv[4]) != "all")
    for (const std::string& c : listOf(argv[4])) countries.insert(c);
  const std::vector<app::City> cities = app::parseCities(*app::resourceAssets()("assets/data/cities.tsv"));

  for (const std::string& id : modules) {
    const app::ModuleSpec* module = app::moduleFor(id);
    if (!module) {
      std::fprintf(stderr, "no module %s\n", id.c_str());
      return 2;
    }
    const app::GeneratorPlan plan = app::GeneratorPlan::of(*module);
    auto shared = [&](const app::GeneratorGroup& g) { return id != "pdp" || g.key != "destinations"; };
    std::int64_t share = 0;
    for (const app::GeneratorGroup& g : plan.groups())
      if (shared(g)) share += plan.defaultCount(g);
    for (const std::string& size : listOf(argv[1]))
      for (const std::string& seedText : listOf(argv[3])) {
        const std::int64_t nodes = std::stoll(size), seed = std::stoll(seedText);
        app::GeneratorSettings s;
        s.module = id;
        s.countries = countries;
        s.means = plan.defaultMeans();
        s.variation = 0.2 + 0.1 * static_cast<double>(seed % 3);
        s.integers = seed % 2 == 1;
        s.cover = seed % 3 != 2;
        s.commodityCount = 2;
        s.vehicleCapacity = 50;
        s.costPerKm = 1.5;
        s.seed = seed;
        for (const app::GeneratorGroup& g : plan.groups())
          if (shared(g)) s.counts[g.key] = std::max<std::int64_t>(1, plan.defaultCount(g) * nodes / share);
        const auto start = std::chrono::steady_clock::now();
        std::string text;
        try {
          text = app::generate(s, cities, [](const std::string& c) { return c; },
                               {{"Road", "Rail"}, "Random", "Network", "Problem", "Truck"})
                     .toText();
        } catch (const std::exception& e) {
          text = std::string("error: ") + e.what();
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-15s %6lld %6lld %10.1f ms %016llx %zu\n", id.c_str(), static_cast<long long>(nodes),
                    static_cast<long long>(seed), ms, static_cast<unsigned long long>(fnv1a(text)), text.size());
        std::fflush(stdout);
      }
  }
  return 0;
}
