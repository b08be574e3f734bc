#pragma once
// The elements of one indexed variable or constraint of a solution, reachable
// by their index key, and the reading of index keys from element names.
//
// The key of x[1,2] is the list [1, 2]; the key of y[3] is 3 itself. Items
// that read as whole numbers become integers, other numbers reals, the rest
// stay texts (w[1,a] gives [1, "a"]). Keys compare by value: 3 finds 3.0.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"

namespace pyModra {

class ModraSolElement;

// A name or a key that the solution does not hold: the not-found error of a
// look-up, its message in words ("the solution has no element x[1,2]").
class NotFound : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class ElementFamily {
 public:
  using Entry = std::pair<base::Json, std::shared_ptr<ModraSolElement>>;

  // baseName: the name of the elements before "[", for the messages.
  explicit ElementFamily(std::string baseName = {}) : baseName_(std::move(baseName)) {}

  // Stores the element under key; an equal key replaces the element and keeps its place.
  void insert(base::Json key, std::shared_ptr<ModraSolElement> element);
  // The element of the key; NotFound when the family has none.
  const std::shared_ptr<ModraSolElement>& at(const base::Json& key) const;
  // The element of the key, or null.
  std::shared_ptr<ModraSolElement> find(const base::Json& key) const;
  bool contains(const base::Json& key) const { return find(key) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  // The entries in the order of the solution.
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  struct KeyHash {
    std::size_t operator()(const base::Json& key) const;
  };
  struct KeyEqual {
    bool operator()(const base::Json& a, const base::Json& b) const;
  };
  std::string baseName_;
  std::vector<Entry> entries_;
  std::unordered_map<base::Json, std::size_t, KeyHash, KeyEqual> positions_;
};

namespace detail {
// One index item: a whole number, else a real when it consists of "+-." and
// digits and reads as one, else the text unchanged.
base::Json indexValue(std::string_view s);
// The key of an index text: split at every ",", each item through indexValue;
// one item gives the value itself, several the list of them.
base::Json indexKey(std::string_view indices);
}  // namespace detail

}  // namespace pyModra
