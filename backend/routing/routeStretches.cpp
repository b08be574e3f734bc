/*
 * Answers schedule queries on stretches of a route by extending cached lines one join at a time.
 * Each query fetches its line through line(), which restarts it if the route's stamp has moved on,
 * then grows it to the asked position and returns that cell. A route must be reset before it is
 * queried.
 */
#include "routing/routeStretches.h"

namespace routing {

void RouteStretches::fit(Table& table, size_t size) {
  if (table.cells.size() < size * size) table.cells.resize(size * size);
  if (table.lines.size() < size) table.lines.resize(size);
}

RouteStretches::Line& RouteStretches::line(RouteData& route, Table& table, int fixed) {
  const size_t at = static_cast<size_t>(fixed);
  Line& state = table.lines[at];
  // Set on every use, because fit() may have moved the cells and the row width follows the route's
  // current size.
  state.cells = table.cells.data() + at * route.window.size();
  if (state.stamp != route.stamp) {
    state.stamp = route.stamp;
    state.reach = fixed;
    state.cells[at] = route.window[at];
    ++started_;
  }
  return state;
}

const WarpSegment& RouteStretches::row(int r, int from, int to) {
  RouteData& route = routes_[static_cast<size_t>(r)];
  Line& state = line(route, route.rows, from);
  // A shorter request after a longer one joins nothing: from 5, asking for 12, 7 and 30 costs 7, 0
  // and 18 joins.
  for (; state.reach < to; ++state.reach, ++joins_) {
    const size_t at = static_cast<size_t>(state.reach + 1);
    state.cells[at] = join(state.cells[at - 1], route.ahead[at - 1], route.window[at]);
  }
  return state.cells[static_cast<size_t>(to)];
}

const WarpSegment& RouteStretches::column(int r, int from, int to) {
  RouteData& route = routes_[static_cast<size_t>(r)];
  Line& state = line(route, route.columns, to);
  for (; state.reach > from; --state.reach, ++joins_) {
    const size_t at = static_cast<size_t>(state.reach - 1);
    // Growth is towards the front, so the new position is the left operand.
    state.cells[at] = join(route.window[at], route.ahead[at], state.cells[at + 1]);
  }
  return state.cells[static_cast<size_t>(from)];
}

const WarpSegment& RouteStretches::reversed(int r, int from, int to) {
  RouteData& route = routes_[static_cast<size_t>(r)];
  Line& state = line(route, route.reversedLines, to);
  // Position k, then travel back to k - 1, then the stretch from k - 1 down to `to`.
  for (; state.reach < from; ++state.reach, ++joins_) {
    const size_t at = static_cast<size_t>(state.reach + 1);
    state.cells[at] = join(route.window[at], route.back[at - 1], state.cells[at - 1]);
  }
  return state.cells[static_cast<size_t>(from)];
}

}  // namespace routing
