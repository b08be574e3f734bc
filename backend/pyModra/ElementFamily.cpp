/*
 * Stores solution elements in a vector in the order of insertion, with a hash map from each key to
 * its position in that vector. Hash and equality go through nested lists item by item and treat
 * integers and reals of equal value as one key. The free functions turn the index text of an
 * element name into such a key.
 */
#include "pyModra/ElementFamily.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "pyModra/ModraTools.h"
#include "pyModra/numberText.h"

namespace pyModra {

namespace {

// The result depends on the order of the calls, so [1,2] and [2,1] get different seeds to build
// on.
std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The index text of a key as the solution file writes it: x[1,2], w[1,a].
std::string indexText(const base::Json& key) {
  const auto item = [](const base::Json& v) { return v.is_string() ? v.get<std::string>() : base::textOf(v); };
  if (!key.is_array()) return item(key);
  std::string text;
  for (const auto& v : key) text += (text.empty() ? "" : ",") + item(v);
  return text;
}

}  // namespace

std::size_t ElementFamily::KeyHash::operator()(const base::Json& key) const {
  if (key.is_array()) {
    std::size_t seed = key.size();
    for (const auto& item : key) seed = combine(seed, (*this)(item));
    return seed;
  }
  if (key.is_number()) {
    // Equal numbers hash alike whatever their kind: integral values as integers.
    const double d = key.get<double>();
    if (key.is_number_integer()) return std::hash<std::int64_t>()(key.get<std::int64_t>());
    // The bound keeps the cast inside std::int64_t, which ends near 9.22e18. Here 3.0 gets the
    // hash of 3.
    if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return std::hash<std::int64_t>()(static_cast<std::int64_t>(d));
    return std::hash<double>()(d);
  }
  return std::hash<std::string>()(key.dump());
}

bool ElementFamily::KeyEqual::operator()(const base::Json& a, const base::Json& b) const {
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(*this)(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_number() && b.is_number()) {
    // Two integers are compared as such, because a double cannot tell neighbours above 2^53 apart.
    if (a.is_number_integer() && b.is_number_integer()) return a.get<std::int64_t>() == b.get<std::int64_t>();
    return a.get<double>() == b.get<double>();
  }
  // Kinds that do not match end here: the text "3" is not the number 3.
  return a == b;
}

void ElementFamily::insert(base::Json key, std::shared_ptr<ModraSolElement> element) {
  const auto it = positions_.find(key);
  if (it != positions_.end()) {
    entries_[it->second].second = std::move(element);
    return;
  }
  // The map takes a copy of the key and the coming position first; the next line moves the key
  // away.
  positions_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(element));
}

// The reference points into entries_, so a later insert may invalidate it; find hands out its own
// share instead.
const std::shared_ptr<ModraSolElement>& ElementFamily::at(const base::Json& key) const {
  const auto it = positions_.find(key);
  if (it == positions_.end()) throw NotFound("the solution has no element " + baseName_ + "[" + indexText(key) + "]");
  return entries_[it->second].second;
}

std::shared_ptr<ModraSolElement> ElementFamily::find(const base::Json& key) const {
  const auto it = positions_.find(key);
  return it == positions_.end() ? nullptr : entries_[it->second].second;
}

namespace detail {

base::Json indexValue(std::string_view s) {
  if (const auto whole = numberText::readInteger(s)) return *whole;
  // "1e3" fails this character test, and "1.2.3" passes it but does not read as a real; both stay
  // texts.
  if (ModraTools::strIsNumber(s)) {
    if (const auto real = numberText::readReal(s)) return *real;
  }
  return std::string(s);
}

base::Json indexKey(std::string_view indices) {
  base::Json items = base::Json::array();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = indices.find(',', start);
    items.push_back(indexValue(indices.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    // The test comes after the push, so "1," still yields a last empty item.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items.size() == 1 ? items[0] : items;
}

}  // namespace detail

}  // namespace pyModra
