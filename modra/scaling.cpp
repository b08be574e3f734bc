#include "modra/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "modra/dataText.h"

namespace modra {

namespace {

// Passes of rows and columns; they stop earlier when no factor moves by more
// than kSettled (in powers of two). A factor halves its distance to where it
// settles in about one pass.
constexpr int kMaxPasses = 40;
constexpr double kSettled = 0.05;

// A number that is scaled: finite, not 0, not one of the data's infinities.
bool counts(double v) { return v != 0 && std::isfinite(v) && std::fabs(v) < kDataInfinity; }

// Row ends and bounds from this size on (a demand of 1e30 that stands for no
// limit) have no part in the factors: they would pull the factors of rows and
// columns of ordinary numbers away from 1, and the point the solver found
// then broke those rows by more than their tolerance.
constexpr double kLargestBalancedEnd = 1e15;
bool balances(double v) { return counts(v) && std::fabs(v) < kLargestBalancedEnd; }

// The least and largest of the log2 of the numbers seen.
struct Span {
  double least = kInfinity, largest = -kInfinity;
  void add(double log2) {
    least = std::min(least, log2);
    largest = std::max(largest, log2);
  }
  // The factor (a log2) that brings the geometric mean of least and largest to 1.
  double factor() const { return least > largest ? 0.0 : -(least + largest) / 2; }
};

}  // namespace

Scaling balancedScaling(const Problem& p) {
  const std::size_t rows = p.rows.size(), columns = p.columns.size();
  const auto constrains = [&](std::size_t k) {
    return p.rows[static_cast<std::size_t>(p.rowIndex[k])].type != RowType::Free;
  };
  std::vector<double> logValue(p.value.size(), 0.0);
  for (std::size_t k = 0; k < p.value.size(); ++k)
    if (counts(p.value[k])) logValue[k] = std::log2(std::fabs(p.value[k]));
  std::vector<double> rowFactor(rows, 0.0), columnFactor(columns, 0.0);
  std::vector<Span> rowSpan(rows), columnSpan(columns);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // rows: their entries under the columns' factors and their finite ends
    std::fill(rowSpan.begin(), rowSpan.end(), Span{});
    for (std::size_t i = 0; i < rows; ++i) {
      const Row& row = p.rows[i];
      if (balances(row.lower)) rowSpan[i].add(std::log2(std::fabs(row.lower)));
      if (balances(row.upper)) rowSpan[i].add(std::log2(std::fabs(row.upper)));
    }
    for (std::size_t j = 0; j < columns; ++j)
      for (std::size_t k = p.columnStart[j]; k < p.columnStart[j + 1]; ++k)
        if (constrains(k) && counts(p.value[k]))
          rowSpan[static_cast<std::size_t>(p.rowIndex[k])].add(logValue[k] + columnFactor[j]);
    double moved = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const double f = p.rows[i].type == RowType::Free ? 0.0 : rowSpan[i].factor();
      moved = std::max(moved, std::fabs(f - rowFactor[i]));
      rowFactor[i] = f;
    }
    // continuous columns: their entries under the rows' factors and the
    // inverses of their finite bounds (a bound b becomes b / 2^factor)
    for (std::size_t j = 0; j < columns; ++j) {
      const Column& c = p.columns[j];
      if (c.type != 'C') continue;
      Span span;
      if (balances(c.lower)) span.add(-std::log2(std::fabs(c.lower)));
      if (balances(c.upper)) span.add(-std::log2(std::fabs(c.upper)));
      for (std::size_t k = p.columnStart[j]; k < p.columnStart[j + 1]; ++k)
        if (constrains(k) && counts(p.value[k]))
          span.add(logValue[k] + rowFactor[static_cast<std::size_t>(p.rowIndex[k])]);
      const double f = span.factor();
      moved = std::max(moved, std::fabs(f - columnFactor[j]));
      columnFactor[j] = f;
    }
    if (moved < kSettled) break;
  }
  Scaling s;
  s.row.resize(rows);
  s.column.resize(columns);
  for (std::size_t i = 0; i < rows; ++i) s.row[i] = static_cast<int>(std::lround(rowFactor[i]));
  for (std::size_t j = 0; j < columns; ++j) s.column[j] = static_cast<int>(std::lround(columnFactor[j]));
  return s;
}

std::optional<Problem> scaledProblem(const Problem& problem, const Scaling& scaling) {
  Problem p = problem;
  bool normal = true;
  // v times 2^e; the data's infinities and true ones stay as they are
  const auto scaled = [&](double v, int e) {
    if (!counts(v)) return v;
    const double s = std::ldexp(v, e);
    if (!std::isnormal(s)) normal = false;
    return s;
  };
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    Row& row = p.rows[i];
    if (row.type == RowType::Free) continue;
    row.lower = scaled(row.lower, scaling.row[i]);
    row.upper = scaled(row.upper, scaling.row[i]);
  }
  for (std::size_t j = 0; j < p.columns.size(); ++j) {
    Column& c = p.columns[j];
    const int e = scaling.column[j];
    c.lower = scaled(c.lower, -e);
    c.upper = scaled(c.upper, -e);
    c.cost = scaled(c.cost, e);
    for (std::size_t k = p.columnStart[j]; k < p.columnStart[j + 1]; ++k) {
      const auto i = static_cast<std::size_t>(p.rowIndex[k]);
      if (p.rows[i].type != RowType::Free) p.value[k] = scaled(p.value[k], scaling.row[i] + e);
    }
  }
  if (!normal) return std::nullopt;
  return p;
}

void unscaleValues(const Scaling& scaling, std::vector<double>& columnValue) {
  for (std::size_t j = 0; j < columnValue.size() && j < scaling.column.size(); ++j)
    columnValue[j] = std::ldexp(columnValue[j], scaling.column[j]);
}

void unscaleDuals(const Scaling& scaling, std::vector<double>& rowDual, std::vector<double>& columnDual) {
  for (std::size_t i = 0; i < rowDual.size() && i < scaling.row.size(); ++i)
    rowDual[i] = std::ldexp(rowDual[i], scaling.row[i]);
  for (std::size_t j = 0; j < columnDual.size() && j < scaling.column.size(); ++j)
    columnDual[j] = std::ldexp(columnDual[j], -scaling.column[j]);
}

}  // namespace modra
