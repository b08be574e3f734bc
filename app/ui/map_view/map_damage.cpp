#include "app/ui/map_view/map_damage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace app::map {

std::uint64_t mixKey(std::uint64_t seed, double value) {
  return mixKey(seed, std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value));  // -0 draws as 0
}

namespace {

// The positions in `seq` of one longest increasing run through it (not
// necessarily adjacent).
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& seq) {
  std::vector<std::size_t> tails, tailAt, previous(seq.size(), SIZE_MAX);
  for (std::size_t n = 0; n < seq.size(); ++n) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), seq[n]) - tails.begin();
    if (at > 0) previous[n] = tailAt[static_cast<std::size_t>(at) - 1];
    if (static_cast<std::size_t>(at) == tails.size()) {
      tails.push_back(seq[n]);
      tailAt.push_back(n);
    } else {
      tails[static_cast<std::size_t>(at)] = seq[n];
      tailAt[static_cast<std::size_t>(at)] = n;
    }
  }
  std::vector<bool> kept(seq.size(), false);
  for (std::size_t n = tailAt.empty() ? SIZE_MAX : tailAt.back(); n != SIZE_MAX; n = previous[n]) kept[n] = true;
  return kept;
}

// Adds the items of one layer that are not in the other, and tells whether the
// items in both keep their order (in a layer whose items lie apart, those that
// moved in the order count as changed).
// The common case, a few items changed in place, came or went: a walk along
// both layers in step, where the items passed in step keep their order. False
// when the walk loses step (many changes, or items that moved), and then it
// adds nothing.
bool walkInStep(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after,
                std::vector<DrawnItem>& changed) {
  auto key = [](const std::vector<DrawnItem>& items, std::size_t k) {
    return k < items.size() ? std::optional<std::uint64_t>(items[k].key) : std::nullopt;
  };
  const std::size_t limit = 64 + (before.size() + after.size()) / 64;
  std::size_t missteps = 0;
  std::vector<DrawnItem> found;
  std::size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    if (i < before.size() && j < after.size() && before[i].key == after[j].key) {
      ++i, ++j;
      continue;
    }
    if (++missteps > limit) return false;
    if (i < before.size() && j < after.size() && key(before, i + 1) == key(after, j + 1)) {
      found.push_back(before[i++]);  // changed in place
      found.push_back(after[j++]);
    } else if (j < after.size() && key(after, j + 1) == key(before, i)) {
      found.push_back(after[j++]);  // came
    } else if (i < before.size() && key(before, i + 1) == key(after, j)) {
      found.push_back(before[i++]);  // went
    } else if (i == before.size()) {
      found.push_back(after[j++]);  // came at the end
    } else if (j == after.size()) {
      found.push_back(before[i++]);  // went from the end
    } else {
      return false;
    }
  }
  changed.insert(changed.end(), found.begin(), found.end());
  return true;
}

bool compareLayer(const DrawnLayer& beforeLayer, const DrawnLayer& afterLayer, std::vector<DrawnItem>& changed) {
  const std::vector<DrawnItem>&before = beforeLayer.items, &after = afterLayer.items;
  if (walkInStep(before, after, changed)) return true;
  // Each item of `after` takes the first unused item of `before` with its key.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> unused;
  unused.reserve(before.size());
  for (std::size_t i = before.size(); i-- > 0;) unused[before[i].key].push_back(i);
  std::vector<std::size_t> was, now;  // matched items: index before, index after
  for (std::size_t n = 0; n < after.size(); ++n) {
    auto it = unused.find(after[n].key);
    if (it == unused.end() || it->second.empty()) {
      changed.push_back(after[n]);
      continue;
    }
    was.push_back(it->second.back());
    now.push_back(n);
    it->second.pop_back();
  }
  std::vector<bool> matched(before.size(), false);
  if (std::is_sorted(was.begin(), was.end())) {
    for (std::size_t i : was) matched[i] = true;
  } else {
    if (!afterLayer.apart) return false;
    const std::vector<bool> kept = longestIncreasing(was);
    for (std::size_t n = 0; n < was.size(); ++n)
      if (kept[n])
        matched[was[n]] = true;
      else
        changed.push_back(after[now[n]]);
  }
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!matched[i]) changed.push_back(before[i]);
  return true;
}

}  // namespace

std::optional<std::vector<DrawnItem>> changedItems(const DrawnScene& before, const DrawnScene& after) {
  if (before.whole != after.whole || before.layers.size() != after.layers.size()) return std::nullopt;
  std::vector<DrawnItem> changed;
  for (std::size_t l = 0; l < after.layers.size(); ++l)
    if (!compareLayer(before.layers[l], after.layers[l], changed)) return std::nullopt;
  return changed;
}

std::vector<std::vector<std::pair<int, int>>> damagedColumns(const std::vector<DrawnItem>& items, int width, int height,
                                                             double ratio, int rows, int gap) {
  const int strips = (height + rows - 1) / rows;
  std::vector<std::vector<std::pair<int, int>>> columns(static_cast<std::size_t>(std::max(0, strips)));
  // Device columns [left, right) over device rows [top, bottom], both widened to whole pixels.
  auto add = [&](double left, double right, double top, double bottom) {
    const double t = std::max(0.0, std::floor(top)), b = std::min<double>(height - 1, std::ceil(bottom));
    const double l = std::max(0.0, std::floor(left)), r = std::min<double>(width, std::ceil(right));
    if (!(t <= b) || !(l < r)) return;  // also drops what is not a number
    for (int i = static_cast<int>(t) / rows; i <= static_cast<int>(b) / rows; ++i)
      columns[static_cast<std::size_t>(i)].emplace_back(static_cast<int>(l), static_cast<int>(r));
  };
  for (const DrawnItem& item : items) {
    if (item.line.size() < 2) {
      const QRectF d(item.box.topLeft() * ratio, item.box.size() * ratio);
      add(d.left(), d.right(), d.top(), d.bottom());
      continue;
    }
    // Each segment, strip by strip: the columns of its part within the strip's
    // rows, widened by its reach.
    const double g = item.reach * ratio;
    for (qsizetype m = 0; m + 1 < item.line.size(); ++m) {
      const QPointF a = item.line[m] * ratio, b = item.line[m + 1] * ratio;
      const double lo = std::min(a.y(), b.y()) - g, hi = std::max(a.y(), b.y()) + g;
      if (!(hi >= 0 && lo <= height)) continue;
      const int first = static_cast<int>(std::max(0.0, lo)) / rows;
      const int last = static_cast<int>(std::min<double>(height - 1, hi)) / rows;
      for (int i = first; i <= last; ++i) {
        const double top = i * rows - g, bottom = (i + 1) * rows + g;
        double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
        if (a.y() != b.y()) {
          auto xAt = [&](double y) {
            const double t = std::clamp((y - a.y()) / (b.y() - a.y()), 0.0, 1.0);
            return a.x() + t * (b.x() - a.x());
          };
          x0 = std::min(xAt(top), xAt(bottom));
          x1 = std::max(xAt(top), xAt(bottom));
        }
        add(x0 - g, x1 + g, std::max<double>(top, i * rows), std::min<double>(bottom, (i + 1) * rows - 1));
      }
    }
  }
  for (auto& ranges : columns) {
    if (ranges.empty()) continue;
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> joined{ranges.front()};
    for (const auto& r : ranges)
      if (r.first <= joined.back().second + gap)
        joined.back().second = std::max(joined.back().second, r.second);
      else
        joined.push_back(r);
    ranges = std::move(joined);
  }
  return columns;
}

}  // namespace app::map
