#pragma once
// One index set of the model data.
//
//   auto sources = std::make_shared<ModraSet>("sources");
//   sources->setValues(1, n);                      // the range 1..n
//   auto edges = std::make_shared<ModraSet>("edges", 2);
//   edges->setValues(Json::array({{1, 2}, {1, 3}}));   // a tuple set
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace pyModra {

class ModraSet {
 public:
  // Kinds of set (field `type`).
  static constexpr int ENUMERATION = 0;  // "enumeration set"
  static constexpr int TUPLE_SET = 1;    // "tuple set (rank > 1)"
  static constexpr int RANGE = 2;        // "algorithmic set n..m"
  static constexpr int STEP_RANGE = 3;   // "algorithmic set n(k)m"

  // ModraException "set name <name> contains whitespaces" for a name with white space.
  explicit ModraSet(std::string name, int rank = 1);
  virtual ~ModraSet() = default;

  // List form: setValues(list) with the elements (integers and texts; for a
  // tuple set each element a list of `rank` items). Range forms:
  // setValues(n, m) gives n..m, setValues(n, k, m) gives n, n+k, ... up to m.
  // An absent (or null) value counts as not given. Refusals raise
  // ModraException and leave the set without values.
  void setValues(const base::Json& val1, const std::optional<base::Json>& val2 = std::nullopt,
                 const std::optional<base::Json>& val3 = std::nullopt);

  const std::string& name() const { return name_; }
  int type() const { return type_; }
  int rank() const { return rank_; }
  // The values as given to setValues: the elements, or the bounds [n, m] / [n, k, m].
  const base::Json& valueList() const { return valueList_; }
  // The elements; tuples (lists) for a tuple set, the integers of a range.
  base::Json values() const;
  std::int64_t len() const;
  std::int64_t count() const { return len(); }

 private:
  std::string name_;
  int rank_;
  int type_ = ENUMERATION;
  base::Json valueList_ = base::Json::array();
};

namespace detail {
// An integral number that is no truth value (a real never is one, 3.0 included).
bool isInt(const base::Json& v);
}  // namespace detail

}  // namespace pyModra
