// Figures of the spreadsheet data on a generated workbook of n x n numbers
// (default 1000), each case in a process of its own so that its peak memory is
// its own:
//   read-range   open the workbook and read the whole block in one access
//   read-model   a description with I (a column), J (a row) and c[I,J]: readXlsData
//   write-range  n x n values into an added sheet and n x n over the numbers (2e6 values), saved
//   write-model  the output element x[I,J].activity of a solution of n x n elements, saved
// Targets: reading 2 s, writing 4 s, each under 1 GB.
// Usage: xlsx_bench [n]            (runs every case)
//        xlsx_bench CASE n FOLDER  (one case; used by the first form)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/childProcess.h"
#include "base/paths.h"
#include "pyModra/ElementFamily.h"
#include "pyModra/ModraParameter.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/ModraXlsData.h"
#include "pyModra/xlsx/XlsxWorkbook.h"
#include "pyModra/xlsx/cellRange.h"
#include "pyModra/xlsx/testWorkbooks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using base::Json;
using namespace pyModra;

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string block(int n) { return "B2:" + xlsx::cellName(n + 1, n + 1); }

// Sheet "Data": I down column A, J along row 1, c[i][j] in the block from B2.
void makeWorkbook(const fs::path& path, int n) {
  std::string rows = "<row r=\"1\">";
  for (int j = 1; j <= n; ++j) {
    rows += "<c r=\"" + xlsx::cellName(1, j + 1) + "\" t=\"inlineStr\"><is><t>j" + std::to_string(j) + "</t></is></c>";
  }
  rows += "</row>";
  // Each row of the block begins with the index of I in column A.
  std::string numbers;
  for (int i = 1; i <= n; ++i) {
    std::string row = xlsx::testing::numberRows(i + 1, 2, 1, n, 0.5 + (i - 1) * n);
    row.insert(row.find('>') + 1, "<c r=\"A" + std::to_string(i + 1) + "\"><v>" + std::to_string(i) + "</v></c>");
    numbers += row;
  }
  xlsx::testing::writeWorkbook(path, {{"Data", rows + numbers}});
}

void writeDescription(const fs::path& dir, int n) {
  std::FILE* f = std::fopen((dir / "bench.xdat").c_str(), "w");
  std::fprintf(f,
               "@source\n%%file < bench.xlsx >\n@input\n%%I set < A2:A%d >\n%%J set < B1:%s >\n%%c[I,J] < %s >\n"
               "@output\n%%x[I,J].activity < Result!%s >\n",
               n + 1, xlsx::cellName(1, n + 1).c_str(), block(n).c_str(), block(n).c_str());
  std::fclose(f);
}

double runCase(const std::string& name, int n, const fs::path& dir) {
  const std::string book = (dir / "bench.xlsx").string();
  const auto start = Clock::now();
  if (name == "read-range") {
    auto wb = xlsx::XlsxWorkbook::open(book);
    const Json values = wb->readRange("Data", block(n));
    if (values.size() != static_cast<std::size_t>(n)) throw std::runtime_error("wrong block");
  } else if (name == "read-model") {
    ModraXlsData data((dir / "bench.xdat").string());
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    const auto [sets, parameters] = data.readXlsData();
    std::cout.rdbuf(saved);
    if (parameters.at(0)->len() != static_cast<std::int64_t>(n) * n) throw std::runtime_error("wrong parameter");
  } else if (name == "write-range") {
    auto wb = xlsx::XlsxWorkbook::open(book);
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) {
      Json row = Json::array();
      for (int j = 0; j < n; ++j) row.push_back(i * 0.25 + j);
      rows.push_back(std::move(row));
    }
    wb->addSheet("Result");
    wb->writeRange("Result", block(n), rows);
    wb->writeRange("Data", block(n), rows);
    wb->save();
  } else if (name == "write-model") {
    ModraXlsData data((dir / "bench.xdat").string());
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    data.readXlsData();
    auto x = std::make_shared<ElementFamily>();
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        auto e = std::make_shared<ModraSolElement>();
        e->setActivity(i * 0.5 + j);
        x->insert(Json::array({i, "j" + std::to_string(j)}), std::move(e));
      }
    }
    const auto built = Clock::now();
    const double before = peakMiB();
    ModraSolutions solutions;
    data.writeSolElemToXls(x, 0, solutions);
    data.saveWorkbook();
    std::cout.rdbuf(saved);
    const double seconds = std::chrono::duration<double>(Clock::now() - built).count();
    std::printf(
        "%-12s n=%d  %.2f s (after building the solution)  peak %.0f MiB (%.0f MiB with the data read "
        "and the solution built)\n",
        name.c_str(), n, seconds, peakMiB(), before);
    return seconds;
  } else {
    throw std::runtime_error("unknown case " + name);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-12s n=%d  %.2f s  peak %.0f MiB\n", name.c_str(), n, seconds, peakMiB());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4) {
      runCase(argv[1], std::stoi(argv[2]), argv[3]);
      return 0;
    }
    const int n = argc > 1 ? std::stoi(argv[1]) : 1000;
    const fs::path dir = base::makeTempDir("xlsx_bench_");
    const auto made = Clock::now();
    makeWorkbook(dir / "bench.xlsx", n);
    writeDescription(dir, n);
    std::printf("workbook of %d x %d numbers: %.0f kB, made in %.2f s\n", n, n,
                static_cast<double>(fs::file_size(dir / "bench.xlsx")) / 1024.0,
                std::chrono::duration<double>(Clock::now() - made).count());
    std::fflush(stdout);
    const std::string self = fs::canonical("/proc/self/exe").string();
    for (const char* name : {"read-range", "read-model", "write-range", "write-model"}) {
      // Each writing case starts from the generated workbook.
      fs::copy_file(dir / "bench.xlsx", dir / "pristine.xlsx", fs::copy_options::overwrite_existing);
      base::ChildProcess child(base::SpawnOptions{.argv = {self, name, std::to_string(n), dir.string()},
                                                  .stdoutMode = base::StreamMode::inherit,
                                                  .stderrMode = base::StreamMode::inherit});
      if (child.wait() != 0) std::printf("%s failed\n", name);
      fs::rename(dir / "pristine.xlsx", dir / "bench.xlsx");
    }
    fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
