#pragma once
// The client's data text (blocks "%NAME set < ... >", "%NAME < v >", "%NAME[S1,S2]  <"
// dense arrays and "%NAME[S]  = d  indices <" sparse arrays) translated into MathProg
// data, line for line, so that a message about line n of the translation is about
// line n of the data text.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace modra {

// The infinities of the data text become these reals (MathProg has no word
// for them): a bound of this size stands for none.
inline constexpr double kDataInfinity = 1e308;

// A data text that cannot be translated; line() is 1-based.
class DataTextError : public base::StatusError {
 public:
  DataTextError(const std::string& message, int line) : base::StatusError(message, 400), line_(line) {}
  int line() const noexcept { return line_; }

 private:
  int line_;
};

// The value of a scalar parameter as the data text gives it.
struct DataValue {
  bool isText = false;
  std::string text;   // the text without quotes, or the number as written
  double number = 0;  // for numbers (True/False give 1/0)
};

// An element of a set of arcs, each part as MathProg writes it (texts quoted):
// a pair (tail, head), or a triple (lead, tail, head) whose first part tells
// parallel arcs apart.
struct ArcElement {
  std::string tail, head;
  std::string lead = {};  // empty for a pair
  bool operator==(const ArcElement&) const = default;
};
using ArcList = std::vector<ArcElement>;

struct TranslatedData {
  std::string mathProg;                      // MathProg data section, same line count, ending "end;\n"
  std::map<std::string, DataValue> scalars;  // scalar parameters by name
  std::map<std::string, ArcList> arcs;       // the sets of arcs asked for, by name
};

// Throws DataTextError. arcSets: sets whose elements (when they are pairs or
// triples) are kept in `arcs`, in the order of the data.
TranslatedData translateDataText(std::string_view text, const std::set<std::string>& arcSets = {});

// Whether a data value equals a text written in a model directive (numbers by value).
bool valueMatches(const DataValue& value, const std::string& expected);

}  // namespace modra
