#pragma once
// One parameter of the model data: a scalar, or values over one or more sets,
// given as a (nested) list or as a map from index keys to values.
//
//   ModraParameter b("b");                     b.setValues(10);
//   ModraParameter c("c", {I, J});             c.setValues(Json::array({{1, 2}, {3, 4}}));
//   ModraParameter d("d", {I, J});             d.setValues(ModraMap{{Json{1, 2}, 5}}, 0);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace pyModra {

class ModraSet;
using ModraSetPtr = std::shared_ptr<ModraSet>;

// A map from index key (one index value, or a list of them for several index
// positions) to value, in insertion order; keys are expected to be unique.
using ModraMap = std::vector<std::pair<base::Json, base::Json>>;

// The number of index combinations of the sets: the product of their sizes, or
// the largest 64-bit value when the product is larger (a few sets of some ten
// thousand elements each get there). No set may be none.
std::int64_t combinationCount(const std::vector<ModraSetPtr>& sets);

class ModraParameter {
 public:
  // ModraException for a name with white space and for a set that is none.
  explicit ModraParameter(std::string name, std::vector<ModraSetPtr> sets = {});
  template <typename... Sets>
  ModraParameter(std::string name, ModraSetPtr first, Sets... rest)
      : ModraParameter(std::move(name), std::vector<ModraSetPtr>{std::move(first), std::move(rest)...}) {}
  virtual ~ModraParameter() = default;

  // A scalar takes one value (no list, no map); an array a list whose number of
  // values equals the product of its sets' sizes, or a map (a JSON object is a
  // map with text keys). defaultVal matters for maps only. Refusals raise
  // ModraException and leave the parameter without values.
  void setValues(const base::Json& val, const std::optional<base::Json>& defaultVal = std::nullopt);
  void setValues(const ModraMap& val, const std::optional<base::Json>& defaultVal = std::nullopt);

  const std::string& name() const { return name_; }
  // The one-element list of a scalar, or the dense list (empty for a map).
  const base::Json& values() const { return valueList_; }
  bool isMap() const { return isMap_; }
  const ModraMap& mapValues() const { return mapValues_; }
  // The scalar's value (element 0 of values()); for a map the value at key 0.
  // std::out_of_range when there is none.
  const base::Json& value() const;
  const std::vector<ModraSetPtr>& setList() const { return setList_; }
  int rank() const { return rank_; }
  std::int64_t len() const { return count_; }
  const std::optional<base::Json>& defaultValue() const { return defaultVal_; }
  // Whether values were given (a scalar's one value, a list or a map with entries).
  bool hasValues() const { return isMap_ ? !mapValues_.empty() : !valueList_.empty(); }

  // The number of leaf values of a nested list (only the first element of a
  // level decides whether it is nested); base::StatusError for a level whose
  // elements are partly lists.
  static std::int64_t countElements(const base::Json& vList);
  // The product of the element counts of the sets.
  std::int64_t setCount() const;

 private:
  void clear();

  std::string name_;
  base::Json valueList_ = base::Json::array();
  ModraMap mapValues_;
  bool isMap_ = false;
  std::int64_t count_ = 1;
  std::optional<base::Json> defaultVal_;
  std::vector<ModraSetPtr> setList_;
  int rank_ = 0;
};

using ModraParameterPtr = std::shared_ptr<ModraParameter>;

namespace detail {
// The printed form of a map: {1: 5, (1, 2): 'a'}.
std::string mapText(const ModraMap& map);
}  // namespace detail

}  // namespace pyModra
