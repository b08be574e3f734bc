// Bee-line matrices of 2000 x 2000 points (target: below 0.2 s) and the matrix
// cache with a 1000 x 1000 raw matrix (target: below 50 ms for a hit).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "base/paths.h"
#include "carvantaCore/geo/beeLine.h"
#include "carvantaCore/geo/matrixCache.h"
#include "carvantaCore/geo/matrixService.h"

namespace {

using namespace carvantaCore;

base::Json randomPoints(std::size_t n) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> lat(47.3, 55.0), lon(5.9, 15.0);
  base::Json points = base::Json::array();
  for (std::size_t i = 0; i < n; ++i) points.push_back({lat(rng), lon(rng)});
  return points;
}

void BM_BeeLineRaw2000(benchmark::State& state) {
  const std::vector<LatLon> points = readPoints(randomPoints(2000));
  const std::vector<std::int64_t> all = readIndices(nullptr, points.size(), "source");
  for (auto _ : state) benchmark::DoNotOptimize(beeLine(points, {}, all, all));
}
BENCHMARK(BM_BeeLineRaw2000)->Unit(benchmark::kMillisecond);

// The whole request path: points checked, raw matrices, the rounded matrix as JSON.
void BM_BeeLineMatrix2000(benchmark::State& state) {
  const base::Json points = randomPoints(2000);
  MatrixService service;
  for (auto _ : state) benchmark::DoNotOptimize(service.matrix(points, {{"matrixSource", "beeline"}}, "times"));
}
BENCHMARK(BM_BeeLineMatrix2000)->Unit(benchmark::kMillisecond);

// A downloaded 1000 x 1000 matrix as the web services give it (metres and seconds with 2 decimals).
RawMatrices downloaded() {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long> cm(0, 90000000);
  auto data = std::make_shared<MatrixData>();
  data->rows = data->cols = 1000;
  for (std::size_t i = 0; i < 1000 * 1000; ++i) {
    double d = static_cast<double>(cm(rng)) / 100;
    data->distances.push_back(d);
    data->durations.push_back(std::round(d / 13.9 * 100) / 100);
  }
  RawMatrices raw;
  raw.data = data;
  raw.status = "exact";
  raw.osmDate = "2024-05-01T00:00:00Z";
  return raw;
}

// A web-service client that answers every table with the downloaded matrix.
class FakeTables : public OsmClient {
 public:
  MatrixTable loadMatrix(const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                         const std::string&) override {
    RawMatrices raw = downloaded();
    MatrixTable t;
    for (std::size_t r = 0; r < 1000; ++r) {
      base::Json d = base::Json::array(), s = base::Json::array();
      for (std::size_t c = 0; c < 1000; ++c) {
        d.push_back(raw.data->distances[r * 1000 + c]);
        s.push_back(raw.data->durations[r * 1000 + c]);
      }
      t.distanceMatrix.push_back(std::move(d));
      t.timeMatrix.push_back(std::move(s));
    }
    return t;
  }
  RouteResult loadRoute(const base::Json&, const base::Json&, const base::Json&) override { return {}; }
  std::unique_ptr<Geocoder> makeGeocoder() override { return nullptr; }
  base::Json readConf() override { return base::Json::object(); }
};

struct CacheFixture {
  CacheFixture() : dir(base::makeTempDir("matrix_bench_")), cache((dir / "matrixCache.sqlite").string()) {}
  ~CacheFixture() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  MatrixCache cache;
};

void BM_CachePut1000(benchmark::State& state) {
  CacheFixture f;
  const RawMatrices raw = downloaded();
  int i = 0;
  for (auto _ : state) f.cache.write("key" + std::to_string(i++ % 4), cacheText(raw));
}
BENCHMARK(BM_CachePut1000)->Unit(benchmark::kMillisecond);

void BM_CacheGet1000(benchmark::State& state) {
  CacheFixture f;
  f.cache.write("key", cacheText(downloaded()));
  for (auto _ : state) {
    RawMatrices found;
    bool hit = f.cache.read("key", [&](std::string_view text) { found = fromCacheText(text, 1000, 1000); });
    if (!hit) state.SkipWithError("cache miss");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CacheGet1000)->Unit(benchmark::kMillisecond);

// The steps of a hit one by one, on the entry that the cache wrote: the row read
// with SQLite (connection, WAL pragma, SELECT of the blob), the zlib stream
// inflated by libdeflate into a buffer touched before (no page faults) and into a
// new one, the same by zlib, and the update of lastUsed that rewrites the row.
struct StoredEntry {
  CacheFixture f;
  sqlite3* db = nullptr;
  std::string bytes;
  StoredEntry() {
    f.cache.write("key", cacheText(downloaded()));
    sqlite3_open_v2((f.dir / "matrixCache.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    bytes = select();
  }
  ~StoredEntry() { sqlite3_close(db); }
  std::string select() const {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT created, data FROM matrices WHERE key='key'", -1, &st, nullptr);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW)
      out.assign(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                 static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
    sqlite3_finalize(st);
    return out;
  }
};

void BM_HitSelect1000(benchmark::State& state) {
  StoredEntry e;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((e.f.dir / "matrixCache.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT created, data FROM matrices WHERE key='key'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_blob(st, 1));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.counters["stored"] = static_cast<double>(e.bytes.size());
}
BENCHMARK(BM_HitSelect1000)->Unit(benchmark::kMillisecond);

// Into: 0 a buffer written before, 1 a new buffer of 4 KiB pages, 2 a new
// buffer in huge pages (as the cache reads).
void BM_HitInflate1000(benchmark::State& state) {
  StoredEntry e;
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(libdeflate_alloc_decompressor(),
                                                                                      &libdeflate_free_decompressor);
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const std::size_t capacity = (e.bytes.size() * 4 + kHuge - 1) / kHuge * kHuge;
  std::unique_ptr<char[]> kept(new char[capacity]());
  std::size_t size = 0;
  for (auto _ : state) {
    char* out = kept.get();
    if (state.range(0) == 1) out = static_cast<char*>(std::malloc(capacity));
    if (state.range(0) == 2) {
      out = static_cast<char*>(std::aligned_alloc(kHuge, capacity));
      madvise(out, capacity, MADV_HUGEPAGE);
    }
    libdeflate_zlib_decompress(d.get(), e.bytes.data(), e.bytes.size(), out, capacity, &size);
    benchmark::DoNotOptimize(size);
    if (out != kept.get()) std::free(out);
  }
  state.counters["text"] = static_cast<double>(size);
}
BENCHMARK(BM_HitInflate1000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_HitZlibInflate1000(benchmark::State& state) {
  StoredEntry e;
  std::string out(e.bytes.size() * 4, '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(e.bytes.data()),
               e.bytes.size());
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_HitZlibInflate1000)->Unit(benchmark::kMillisecond);

void BM_HitTouch1000(benchmark::State& state) {
  StoredEntry e;
  double t = 1e9;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(e.db, "UPDATE matrices SET lastUsed=? WHERE key='key'", -1, &st, nullptr);
    sqlite3_bind_double(st, 1, t += 1);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
}
BENCHMARK(BM_HitTouch1000)->Unit(benchmark::kMillisecond);

// The parts of a put and of a hit: the JSON text of the record and its reading.
void BM_CacheText1000(benchmark::State& state) {
  const RawMatrices raw = downloaded();
  for (auto _ : state) benchmark::DoNotOptimize(cacheText(raw));
  state.counters["bytes"] = static_cast<double>(cacheText(raw).size());
}
BENCHMARK(BM_CacheText1000)->Unit(benchmark::kMillisecond);

void BM_FromCacheText1000(benchmark::State& state) {
  const std::string text = cacheText(downloaded());
  for (auto _ : state) benchmark::DoNotOptimize(fromCacheText(text, 1000, 1000));
}
BENCHMARK(BM_FromCacheText1000)->Unit(benchmark::kMillisecond);

// A hit in the process's list of recent matrices, as a matrix request sees it.
void BM_RecentHit1000(benchmark::State& state) {
  auto client = std::make_shared<FakeTables>();
  MatrixService service(MatrixService::Options{client, {}, {}});
  const base::Json points = randomPoints(1000);
  service.matrix(points, {}, "distances");
  for (auto _ : state) benchmark::DoNotOptimize(service.matrix(points, {}, "times"));
}
BENCHMARK(BM_RecentHit1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
