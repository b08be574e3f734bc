/*
 * Builds the rows of the solution tables and turns JSON values into their cell texts. Views pass
 * finished texts to the row builder, which wraps each in a cell, and a table then hands out its
 * rows by index, stored or computed on demand. The cell helpers check the JSON type first, so a
 * value of another kind gives an empty or substitute text.
 */
#include "app/ui/solution_tab/solution_rows.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/base/json_text.h"

namespace app {

bool SolutionRow::leftAligned(int column) const {
  return column < leftCells || std::find(alsoLeft.begin(), alsoLeft.end(), column) != alsoLeft.end();
}

std::vector<std::string> SolutionRow::texts() const {
  std::vector<std::string> out;
  out.reserve(cells.size());
  for (const SolutionCell& c : cells) out.push_back(c.text);
  return out;
}

SolutionRow SolutionTable::row(std::size_t i) const {
  // The index passed on starts after the stored rows: with only the header stored, row 5 asks for
  // later(4). Callers keep i below size(), as nothing here checks the upper end.
  return i < rows.size() ? rows[i] : later(static_cast<int>(i - rows.size()));
}

SolutionRow solutionRow(std::vector<std::string> texts, int leftCells, std::function<void()> onTap, bool header,
                        bool selected) {
  SolutionRow row;
  row.cells.reserve(texts.size());
  for (std::string& t : texts) row.cells.push_back(SolutionCell{.text = std::move(t)});
  row.leftCells = leftCells;
  row.onTap = std::move(onTap);
  row.header = header;
  row.selected = selected && !header;
  return row;
}

std::string money(AppState& state, double value) { return state.valueText(value); }

namespace cells {

std::optional<double> numberOf(const Json& value) {
  if (!value.isNumber()) return std::nullopt;
  return value.asNumber();
}

std::string percent(const Strings& strings, const Json& value) {
  const auto v = numberOf(value);
  return v ? strings.number(*v * 100, 0) + " %" : std::string();
}

std::string amount(const Strings& strings, const Json& value, const std::string& absent) {
  const auto v = numberOf(value);
  return v ? strings.number(*v, 2) : absent;
}

std::string plain(const Json& value) {
  if (value.isNull()) return "";
  // A string is returned as it is; other values go through the JSON text.
  return value.isString() ? value.asString() : plainText(value);
}

std::string nodeName(AppState& state, const Json& id) { return state.nameOf(plain(id)); }

}  // namespace cells
}  // namespace app
