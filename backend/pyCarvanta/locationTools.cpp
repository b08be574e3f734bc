/*
 * Prepares the runs of a location model and reads covering results back. Elapsed seconds from a
 * stopwatch reduce the budget, and what remains becomes the time limit in the option texts that
 * are then set on the model one by one. JSON numbers are turned into reals before distances are
 * compared. The only state shared between calls is the random engine, which a mutex guards.
 */
#include "pyCarvanta/locationTools.h"

#include <cmath>
#include <mutex>
#include <random>
#include <system_error>

#include "base/paths.h"
#include "pyCarvanta/values.h"
#include "pyModra/Modra.h"

namespace pyCarvanta {

namespace fs = std::filesystem;
using base::Json;

double processUniform() {
  static std::mutex guard;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard lock(guard);
  // The top 53 bits as a fraction: uniform on [0, 1), the same on every library.
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

ModelCopy::ModelCopy(const fs::path& modelFolder, const std::string& fileName) {
  folder_ = base::makeTempDir("carvanta_");
  file_ = folder_ / fileName;
  // The destructor does not run when a constructor throws, so the new folder must be removed here
  // before the copy error goes on to the caller.
  try {
    fs::copy_file(modelFolder / fileName, file_, fs::copy_options::overwrite_existing);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    throw;
  }
}

ModelCopy::~ModelCopy() {
  // With an error code a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

double Stopwatch::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t secondsLeft(std::int64_t budget, double elapsed) {
  // Rounded to the nearest second (halves to even): a run that starts at
  // once gets the whole budget.
  const double left = std::nearbyint(static_cast<double>(budget) - elapsed);
  // With a budget of 10, 1.5 seconds elapsed leave 8.5, rounded to 8; 12 elapsed leave -2, raised
  // to 1.
  return left < 1 ? 1 : static_cast<std::int64_t>(left);
}

// Each bound belongs to the next step: 49 nodes give 0.001, 50 give 0.02, 150 give 0.05.
double automaticGap(std::int64_t nrOfNodes) {
  if (nrOfNodes < 50) return 0.001;
  if (nrOfNodes < 100) return 0.02;
  if (nrOfNodes < 150) return 0.03;
  return 0.05;
}

std::vector<std::string> solverOptions(std::int64_t timeLimit, const double* mipGap) {
  std::vector<std::string> options{"-solver highs", "-opt highs time_limit=" + std::to_string(timeLimit)};
  if (mipGap != nullptr) options.push_back("-opt highs mip_rel_gap=" + base::formatReal(*mipGap));
  return options;
}

void addOptions(pyModra::Modra& model, const std::vector<std::string>& options) {
  for (const auto& option : options) model.setOption(option);
}

std::vector<double> realsOf(const Json& vector) {
  std::vector<double> values;
  values.reserve(vector.size());
  for (const auto& v : vector) values.push_back(realValue(v));
  return values;
}

std::vector<std::vector<double>> realRows(const Json& matrix) {
  std::vector<std::vector<double>> rows;
  rows.reserve(matrix.size());
  for (const auto& row : matrix) rows.push_back(realsOf(row));
  return rows;
}

CoveringMaps coveringMaps(const Json& distances, const Json& covering, const std::vector<int>& activeSources,
                          std::int64_t nrOfDestinations) {
  CoveringMaps maps;
  const auto nrOfSources = static_cast<std::int64_t>(activeSources.size());
  for (std::int64_t j = 0; j < nrOfDestinations; ++j) {
    Json covers = Json::array();
    for (std::int64_t i = 0; i < nrOfSources; ++i)
      if (activeSources[i] == 1 && covering[i][j] == 1) covers.push_back(i + 1);
    // Starting at kNoConnection with a strict comparison keeps unconnected sources out and lets
    // the lowest number win a tie.
    double minDist = kNoConnection;
    std::int64_t minIdx = -1;
    for (const auto& i : covers) {
      // The numbers in covers start at 1, the rows of distances at 0.
      const double d = realValue(distances[i.get<std::int64_t>() - 1][j]);
      if (d < minDist) {
        minDist = d;
        minIdx = i.get<std::int64_t>();
      }
    }
    maps.destSourceMapping.push_back(std::move(covers));
    maps.destSourceMappingSingleSource.push_back(minIdx);
  }
  return maps;
}

}  // namespace pyCarvanta
