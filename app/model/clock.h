#pragma once
// Times of a scenario as texts: numbers in the scenario's time unit ("min", "h"
// or "s") shown as clock times ("08:30", "01:00 (+1)") and durations ("25:00 h"),
// and typed texts read back into the unit.
#include <optional>
#include <string>
#include <string_view>

#include "app/base/json_value.h"

namespace app {

class Clock {
 public:
  explicit Clock(std::string unit) : unit_(std::move(unit)) {}
  const std::string& unit() const { return unit_; }

  // A time of day; none (or no finite number) gives the empty text.
  std::string format(std::optional<double> value) const;
  // A time of day as the table copies write it: as `format`, but with its
  // seconds ("08:00:30") when the value is no whole minute, so that it reads
  // back unchanged.
  std::string formatWithSeconds(std::optional<double> value) const;
  // A duration, "h:mm h" without wrapping at a day; empty for no finite number.
  std::string duration(double value) const;
  // A value of the unit in minutes, not rounded.
  double inMinutes(double value) const { return value / factor(); }
  // A typed time of day ("8", "8:30", "8.30", up to "24:00"), or none. Whole
  // values come back as integers so that they are written without a fraction.
  std::optional<Json> parse(std::string_view text) const;
  // What `parse` reads, and a time of day with seconds ("8:00:30", up to
  // "24:00:00"), as `formatWithSeconds` writes it.
  std::optional<Json> parseWithSeconds(std::string_view text) const;
  // A typed duration ("1:30", "1:30:30", "100:00"), or none.
  std::optional<Json> parseDuration(std::string_view text) const;

 private:
  double factor() const;  // units per minute
  double minutes_(double value) const;
  // The clock text of whole minutes, with seconds when given.
  static std::string clockText_(double minutes, std::optional<int> seconds);

  std::string unit_;
};

// True for "min", "h" and "s".
bool isTimeUnit(std::string_view unit);

}  // namespace app
