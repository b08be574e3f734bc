#pragma once
// A generated linear or mixed-integer program, independent of the translator.
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace modra {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Column {
  std::string name;  // x[1,a]: index items bare
  char type = 'C';   // 'C' continuous, 'I' integer, 'B' binary
  double lower = 0;
  double upper = kInfinity;
  double cost = 0;
};

enum class RowType { Free, Lower, Upper, Double, Fixed };

struct Row {
  std::string name;
  RowType type = RowType::Free;
  double lower = -kInfinity;
  double upper = kInfinity;
};

struct Problem {
  std::string name;
  std::string objectiveName;
  bool maximize = false;
  double objectiveConstant = 0;
  std::vector<Column> columns;
  std::vector<Row> rows;  // the constraints, without the objective row
  // The matrix by columns: the entries of column j are [columnStart[j], columnStart[j+1]).
  std::vector<std::size_t> columnStart{0};
  std::vector<int> rowIndex;
  std::vector<double> value;

  bool isMip() const {
    for (const Column& c : columns)
      if (c.type != 'C') return true;
    return false;
  }
};

}  // namespace modra
