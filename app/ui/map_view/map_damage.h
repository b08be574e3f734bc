#pragma once
// What a render put on the layers image, as one key and one screen box per
// item and layer in painting order, so that the render after a change paints
// again only where an item came, went or changed.
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace app::map {

struct DrawnItem {
  std::uint64_t key = 0;  // everything about the item that its pixels depend on
  QRectF box;             // on the screen: every pixel the item may touch
  // A line: its points on the screen and how far its strokes reach beside them,
  // so that a long slanted line is not taken for its whole box.
  QPolygonF line;
  double reach = 0;
};

struct DrawnLayer {
  std::vector<DrawnItem> items;  // in painting order
  // The items never overlap (placed labels), so that one painted in another
  // order than before changes only its own box.
  bool apart = false;
};

struct DrawnScene {
  std::uint64_t whole = 0;         // what every pixel depends on (camera, image, shared looks)
  std::vector<DrawnLayer> layers;  // in painting order
};

// The items drawn in only one of the two scenes, and those painted in another
// order of a layer whose items lie apart; none when the scenes differ in what
// every pixel depends on, or when items of another layer are painted in another
// order (which may change any overlap).
std::optional<std::vector<DrawnItem>> changedItems(const DrawnScene& before, const DrawnScene& after);

// The columns of each strip of `rows` device pixels (of an image `width` by
// `height`, at `ratio` device pixels per screen pixel) that the items touch, as
// sorted ranges; ranges less than `gap` apart are joined.
std::vector<std::vector<std::pair<int, int>>> damagedColumns(const std::vector<DrawnItem>& items, int width, int height,
                                                             double ratio, int rows, int gap);

// Mixes `value` into the hash `seed`.
inline std::uint64_t mixKey(std::uint64_t seed, std::uint64_t value) {
  value *= 0x9E3779B97F4A7C15ull;
  value ^= value >> 29;
  seed ^= value + 0x632BE59BD9B4E019ull + (seed << 6) + (seed >> 2);
  return seed;
}
std::uint64_t mixKey(std::uint64_t seed, double value);

}  // namespace app::map
