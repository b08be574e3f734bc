/*
 * Holds the data of an index set, given as a list, as bounds n..m or as n, k, m, and turns it back
 * into elements on request. setValues checks the input, picks the kind and stores the list or the
 * bounds; a range is written out when values() runs. len() and values() read valueList_ according
 * to type_, so the two must agree: two entries for RANGE, three for STEP_RANGE. A refused call can
 * leave a range kind with an empty list, which len() answers with an exception.
 */
#include "pyModra/ModraSet.h"

#include <limits>

#include "pyModra/ModraException.h"
#include "pyModra/ModraTools.h"

namespace pyModra {

namespace detail {

// Unsigned numbers are a case of their own because one above INT64_MAX would change when read as
// std::int64_t: 5 passes, 9223372036854775808 does not.
bool isInt(const base::Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return true;
  return v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
}

}  // namespace detail

namespace {

std::string printed(const std::optional<base::Json>& v) { return v && !v->is_null() ? base::textOf(*v) : "None"; }

bool given(const std::optional<base::Json>& v) { return v && !v->is_null(); }

// Number of elements of n, n+k, ... not passing m (k not 0), in 128 bits so
// that no range of 64-bit bounds overflows.
std::int64_t stepCount(std::int64_t n, std::int64_t k, std::int64_t m) {
  // For 1, 2, 6 the span is 5, and 5 / 2 + 1 gives 3 elements (1, 3, 5); 6, -2, 1 also gives 3 (6,
  // 4, 2). Turning the span with the sign of k lets one division serve both directions.
  const __int128 span = k > 0 ? static_cast<__int128>(m) - n : static_cast<__int128>(n) - m;
  const __int128 step = k > 0 ? static_cast<__int128>(k) : -static_cast<__int128>(k);
  if (span < 0) return 0;
  const __int128 count = span / step + 1;
  // Bounds that cover the whole 64-bit range at step 1 hold 2^64 elements, more than the return
  // type can carry.
  if (count > std::numeric_limits<std::int64_t>::max()) throw ModraException("range of the set is too large");
  return static_cast<std::int64_t>(count);
}

}  // namespace

ModraSet::ModraSet(std::string name, int rank) : name_(std::move(name)), rank_(rank) {
  if (ModraTools::stringContainsWhitespace(name_)) throw ModraException("set name " + name_ + " contains whitespaces");
}

void ModraSet::setValues(const base::Json& val1, const std::optional<base::Json>& val2,
                         const std::optional<base::Json>& val3) {
  // Emptied before the checks so that a refusal leaves no old values; type_ and rank_ change only
  // once a branch has accepted its input.
  valueList_ = base::Json::array();
  const std::string prefix = "unexpected values for set " + name_ + " : ";
  if (!given(val2) && !given(val3)) {
    if (!val1.is_array()) throw ModraException(prefix + base::textOf(val1) + " is not a list");
    // The first element alone decides the kind and is measured against rank_; later ones are
    // stored as they come. An empty list is an enumeration at rank 1 and is refused at higher
    // ranks.
    if (!val1.empty() && val1.front().is_array()) {
      if (static_cast<std::int64_t>(val1.front().size()) != rank_) {
        throw ModraException("Rank and number of indexing entries for set " + name_ + " : " +
                             base::textOf(val1.front()) + " don't match.");
      }
      type_ = TUPLE_SET;
    } else {
      if (rank_ > 1) throw ModraException("incorrect definition of a tuple set " + name_);
      type_ = ENUMERATION;
    }
    valueList_ = val1;
    return;
  }
  if (!given(val3)) {
    if (!detail::isInt(val1) || !detail::isInt(*val2)) {
      throw ModraException(prefix + base::textOf(val1) + "/" + base::textOf(*val2) +
                           " is not an valid integer combination");
    }
    const auto n = val1.get<std::int64_t>();
    const auto m = val2->get<std::int64_t>();
    if (m < n) {
      throw ModraException(prefix + "end value " + std::to_string(m) + " is less then start value " +
                           std::to_string(n));
    }
    type_ = RANGE;
    // A range holds plain integers, so the rank given to the constructor is replaced, and a later
    // list is checked against 1.
    rank_ = 1;
    valueList_ = base::Json::array({n, m});
    return;
  }
  // val3 is given here but val2 may still be absent, so it is tested before it is dereferenced;
  // the message then shows None in its place.
  if (!detail::isInt(val1) || !given(val2) || !detail::isInt(*val2) || !detail::isInt(*val3)) {
    throw ModraException(prefix + base::textOf(val1) + "/" + printed(val2) + "/" + printed(val3) +
                         " is not an valid integer combination");
  }
  const auto n = val1.get<std::int64_t>();
  const auto k = val2->get<std::int64_t>();
  const auto m = val3->get<std::int64_t>();
  // Equal bounds are refused here, unlike in n..m: 3..3 holds one element, while 3, 1, 3 is an
  // error.
  if (k > 0 && m <= n) {
    throw ModraException(prefix + "end value " + std::to_string(m) + " is less than or equal to start value " +
                         std::to_string(n) + " and the increment is positive " + std::to_string(k));
  }
  if (k < 0 && n <= m) {
    throw ModraException(prefix + "end value " + std::to_string(m) + " is greater than or equal to start value " +
                         std::to_string(n) + " and the increment is negative " + std::to_string(k));
  }
  // Zero passes both sign tests above and has to stop here, since stepCount divides by the step.
  if (k == 0) throw ModraException("unexpected values for the set " + name_ + " :  increment/decrement equals zero  ");
  type_ = STEP_RANGE;
  rank_ = 1;
  valueList_ = base::Json::array({n, k, m});
}

std::int64_t ModraSet::len() const {
  if (type_ == ENUMERATION || type_ == TUPLE_SET) return static_cast<std::int64_t>(valueList_.size());
  if (valueList_.empty()) throw ModraException("set " + name_ + " contains no elements ");
  const auto n = valueList_[0].get<std::int64_t>();
  if (type_ == RANGE) return stepCount(n, 1, valueList_[1].get<std::int64_t>());
  return stepCount(n, valueList_[1].get<std::int64_t>(), valueList_[2].get<std::int64_t>());
}

base::Json ModraSet::values() const {
  if (type_ == ENUMERATION) return valueList_;
  if (type_ == TUPLE_SET) {
    base::Json tuples = base::Json::array();
    for (const auto& element : valueList_) {
      // A bare entry of a tuple set becomes a list of one, 5 turning into [5], so that callers get
      // lists throughout.
      tuples.push_back(element.is_array() ? element : base::Json::array({element}));
    }
    return tuples;
  }
  // Calling len() first makes an emptied range throw before its bounds are indexed.
  const std::int64_t count = len();
  const auto n = valueList_[0].get<std::int64_t>();
  const std::int64_t k = type_ == RANGE ? 1 : valueList_[1].get<std::int64_t>();
  base::Json elements = base::Json::array();
  for (std::int64_t i = 0; i < count; ++i) elements.push_back(n + i * k);
  return elements;
}

}  // namespace pyModra
