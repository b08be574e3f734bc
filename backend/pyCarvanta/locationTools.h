#pragma once
// What the discrete location and covering models share: where their model
// files lie and the private copy of one per solve, the solver option texts,
// the automatic MIP gap, the time left of a budget, the uniform draws of the
// relax-and-fix heuristics and the reading of covering results.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/package.h"

namespace pyModra {
class Modra;
}

namespace pyCarvanta {

// A cost of bigM (1000000000, Tpp.h) or more stands for "no connection".
inline constexpr double kNoConnection = static_cast<double>(bigM);

// A uniform draw from [0, 1).
using UniformDraw = std::function<double()>;

// The process-wide generator of the models' random choices, seeded from the
// system's entropy source when first used (never with a fixed seed). Safe to
// call from several threads.
double processUniform();

// What every location model takes beside its data; tests inject the folder of
// the model files, the logger and the uniform draws.
struct LocationSettings {
  std::filesystem::path modelFolder = pyCarvanta::modelFolder();  // package.h
  Logger* logger = nullptr;                                       // progress lines; none: not written
  UniformDraw uniform = processUniform;
};

// A private copy of one model file for the runs of one solve: a new folder made
// with mkdtemp in the system temporary folder, removed with the object. Other
// solves (in this or another process) never see or replace it.
class ModelCopy {
 public:
  // Throws std::filesystem::filesystem_error when the file cannot be copied.
  ModelCopy(const std::filesystem::path& modelFolder, const std::string& fileName);
  ~ModelCopy();
  ModelCopy(const ModelCopy&) = delete;
  ModelCopy& operator=(const ModelCopy&) = delete;
  std::string path() const { return file_.string(); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

// Wall-clock seconds since a start.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const;

 private:
  std::chrono::steady_clock::time_point start_;
};

// The seconds left of a budget, rounded to whole seconds (halves to even), at
// least 1: every run gets what is left, not the whole budget again.
std::int64_t secondsLeft(std::int64_t budget, double elapsed);

// The relative MIP gap chosen for a size measure when none is given.
double automaticGap(std::int64_t nrOfNodes);

// The option texts of a run: "-solver highs", the time limit, and the gap when
// one is given.
std::vector<std::string> solverOptions(std::int64_t timeLimit, const double* mipGap);
void addOptions(pyModra::Modra& model, const std::vector<std::string>& options);

// Numbers of matrices and vectors as reals (the models compare and scale them).
std::vector<double> realsOf(const base::Json& vector);
std::vector<std::vector<double>> realRows(const base::Json& matrix);

// The covering results of a 0/1 covering matrix and the opened sources: per
// destination the 1-based numbers of the open sources that cover it, ascending,
// and the nearest of them (the first of equal distances; distances of bigM or
// more never count), -1 without one.
struct CoveringMaps {
  base::Json destSourceMapping = base::Json::array();
  base::Json destSourceMappingSingleSource = base::Json::array();
};
CoveringMaps coveringMaps(const base::Json& distances, const base::Json& covering,
                          const std::vector<int>& activeSources, std::int64_t nrOfDestinations);

}  // namespace pyCarvanta
