/*
 * Holds the values of one model parameter and refuses those that do not fit its index sets. The
 * constructor adds up the ranks of the sets, and that rank decides whether setValues takes a
 * scalar, a list or a map. Lists and maps without a default are measured against combinationCount,
 * the product of the set sizes. Both setValues start with clear and store the values last, so a
 * refusal leaves none behind.
 */
#include "pyModra/ModraParameter.h"

#include <limits>
#include <stdexcept>

#include "base/errors.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraTools.h"

namespace pyModra {

namespace detail {

std::string mapText(const ModraMap& map) {
  // A value as it is printed inside a container ('a' for a text).
  const auto inner = [](const base::Json& v) {
    // Printing the value as a one-element list gives it its in-container form; cutting the first
    // and last character then removes the brackets: ['a'] becomes 'a'.
    const std::string s = base::textOf(base::Json::array({v}));
    return s.substr(1, s.size() - 2);
  };
  const auto keyText = [&](const base::Json& key) {
    if (!key.is_array()) return inner(key);
    std::string out = "(";
    for (std::size_t i = 0; i < key.size(); ++i) out += (i > 0 ? ", " : "") + inner(key[i]);
    // A key of one element needs the trailing comma to read as a tuple: (1,) and not (1).
    return out + (key.size() == 1 ? ",)" : ")");
  };
  std::string out = "{";
  for (std::size_t i = 0; i < map.size(); ++i) {
    out += (i > 0 ? ", " : "") + keyText(map[i].first) + ": " + inner(map[i].second);
  }
  return out + "}";
}

}  // namespace detail

ModraParameter::ModraParameter(std::string name, std::vector<ModraSetPtr> sets) : name_(std::move(name)) {
  if (ModraTools::stringContainsWhitespace(name_)) {
    throw ModraException("parameter name " + name_ + " contains whitespaces");
  }
  for (auto& set : sets) {
    if (!set) throw ModraException("None is not a MODRA set ");
    rank_ += set->rank();
    setList_.push_back(std::move(set));
  }
}

// count_ is left alone here, so after a refused list len() still gives the number counted in that
// list.
void ModraParameter::clear() {
  valueList_ = base::Json::array();
  mapValues_.clear();
  isMap_ = false;
  defaultVal_.reset();
}

// Adds up the leaves at any depth without comparing the lengths of the parts: [[1, 2], [3, 4, 5,
// 6]] counts 2 + 4 = 6. An empty list counts 0.
std::int64_t ModraParameter::countElements(const base::Json& vList) {
  if (vList.empty() || !vList.front().is_array()) return static_cast<std::int64_t>(vList.size());
  std::int64_t total = 0;
  for (const auto& element : vList) {
    if (!element.is_array()) {
      throw base::StatusError("a nested list holds a value where a list is expected: " + base::textOf(element), 500);
    }
    total += countElements(element);
  }
  return total;
}

std::int64_t combinationCount(const std::vector<ModraSetPtr>& sets) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  std::int64_t product = 1;
  bool beyond = false;
  for (const auto& set : sets) {
    const std::int64_t n = set->count();
    // Zero is tested before n is used as a divisor, and it settles the product even when it was
    // already too large. For that reason the loop goes on after beyond is set.
    if (n == 0) return 0;
    // Dividing the limit avoids the overflow that multiplying first would cause: with product
    // 10^16 and n 10^4 the limit divided by n is about 9.2 * 10^14, so the product is not formed.
    if (product > most / n)
      beyond = true;
    else
      product *= n;
  }
  return beyond ? most : product;
}

std::int64_t ModraParameter::setCount() const { return combinationCount(setList_); }

void ModraParameter::setValues(const base::Json& val, const std::optional<base::Json>& defaultVal) {
  // An object for a scalar is not converted: it goes on to the rank 0 check and is refused there.
  if (val.is_object() && rank_ > 0) {
    ModraMap map;
    for (const auto& [key, value] : val.items()) map.emplace_back(key, value);
    setValues(map, defaultVal);
    return;
  }
  clear();
  if (rank_ == 0) {
    if (val.is_array() || val.is_object()) {
      throw ModraException("incompatible data for scalar parameter <" + name_ + "> : " + base::textOf(val));
    }
    valueList_.push_back(val);
    return;
  }
  if (!val.is_array()) {
    throw ModraException("incompatible data for parameter array <" + name_ + "> : " + base::textOf(val));
  }
  // The count is compared and not the shape, so a flat list of 6 values fits sets of 2 and 3
  // elements as well as a nested one.
  count_ = countElements(val);
  if (count_ != setCount()) {
    throw ModraException("The dimension of the parameter <" + name_ + "> doesn't match the dimension of the set(s).");
  }
  valueList_ = val;
}

void ModraParameter::setValues(const ModraMap& val, const std::optional<base::Json>& defaultVal) {
  clear();
  if (rank_ == 0) {
    throw ModraException("incompatible data for scalar parameter <" + name_ + "> : " + detail::mapText(val));
  }
  // With a default the map may be sparse, so its size is not compared with the sets. A JSON null
  // counts as no default.
  if (defaultVal && !defaultVal->is_null()) {
    if (defaultVal->is_boolean() || !(defaultVal->is_string() || defaultVal->is_number())) {
      throw ModraException("Wrong type of the default value of the parameter <" + name_ +
                           "> : " + base::textOf(*defaultVal) + " : " + base::typeName(*defaultVal));
    }
    defaultVal_ = *defaultVal;
  } else {
    if (static_cast<std::int64_t>(val.size()) != setCount()) {
      throw ModraException("The dimension of the parameter " + name_ + " doesn't match the dimension of the set(s).");
    }
    // The first entry stands for the whole map here; the values after it are not looked at.
    if (!val.empty() && (val.front().second.is_array() || val.front().second.is_object())) {
      throw ModraException("Unexpected data type for parameter " + name_);
    }
  }
  count_ = static_cast<std::int64_t>(val.size());
  mapValues_ = val;
  isMap_ = true;
}

// A map is searched from the front for key 0. The returned reference points into this object, so
// it is valid only until the next setValues.
const base::Json& ModraParameter::value() const {
  if (isMap_) {
    for (const auto& [key, value] : mapValues_) {
      if (key == 0) return value;
    }
    throw std::out_of_range("parameter " + name_ + " has no value at key 0");
  }
  if (valueList_.empty()) throw std::out_of_range("parameter " + name_ + " holds no value");
  return valueList_[0];
}

}  // namespace pyModra
