/*
 * Turns what cbc leaves into a status and vectors of values. The status is judged by words in one
 * line; the binary content is first checked for its size and its two counts, then read front to
 * back through one shared offset, so the order of the take calls must be the order of the file.
 */
#include "modra/solutionReader.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace modra {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Copies with memcpy because the bytes need not be aligned for T; the caller must have checked
// that enough of them are left.
template <typename T>
T take(std::string_view bytes, std::size_t& at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

std::vector<double> takeDoubles(std::string_view bytes, std::size_t& at, std::size_t count) {
  std::vector<double> values(count);
  if (count) std::memcpy(values.data(), bytes.data() + at, count * sizeof(double));
  at += count * sizeof(double);
  return values;
}

}  // namespace

SolverStatus statusOfLine(std::string_view line) {
  std::string s = lower(line);
  // Must come before the test for a leading "stopped", which such a line can pass as well.
  if (s.find("no integer solution") != std::string::npos) return SolverStatus::StoppedNoSolution;
  if (s.find("infeasible") != std::string::npos) return SolverStatus::Infeasible;
  if (s.find("unbounded") != std::string::npos) return SolverStatus::Unbounded;
  if (s.rfind("optimal", 0) == 0) return SolverStatus::Optimal;
  if (s.rfind("stopped", 0) == 0) return SolverStatus::Stopped;
  return SolverStatus::Unknown;
}

SavedSolution readSavedSolution(std::string_view bytes, std::size_t rows, std::size_t columns) {
  const std::size_t expected = 2 * sizeof(std::int32_t) + sizeof(double) * (1 + 2 * rows + 2 * columns);
  if (bytes.size() != expected)
    throw std::runtime_error("the solver's saved solution has " + std::to_string(bytes.size()) + " bytes, not " +
                             std::to_string(expected));
  std::size_t at = 0;
  auto m = take<std::int32_t>(bytes, at);
  auto n = take<std::int32_t>(bytes, at);
  // The size alone does not tell 1 row and 2 columns from 2 and 1, both 8 + 8 * 7 = 64 bytes. The
  // sign is tested before the cast, which would turn -1 into a huge count.
  if (m < 0 || n < 0 || static_cast<std::size_t>(m) != rows || static_cast<std::size_t>(n) != columns)
    throw std::runtime_error("the solver's saved solution is for another problem size");
  take<double>(bytes, at);  // the objective: computed from the values instead
  SavedSolution s;
  takeDoubles(bytes, at, rows);  // row activities: computed as well (free rows are not in it)
  s.rowDual = takeDoubles(bytes, at, rows);
  s.columnValue = takeDoubles(bytes, at, columns);
  s.columnDual = takeDoubles(bytes, at, columns);
  return s;
}

}  // namespace modra
