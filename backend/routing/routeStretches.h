#pragma once
// Schedules of stretches of consecutive visits within routes, for pricing a move within a
// route in constant time. A stretch is asked for by one end that stays fixed while the other
// moves (the moves of one customer with each of its neighbours): the stretches that share the
// fixed end form a line, built when first asked for after its route changed and extended only
// as far as asked. Three kinds of line: forwards from a first position (a row), forwards to a
// last position (a column), and backwards from later positions down to a last one (a reversed
// line, for reversing a part of the route). Each route keeps its windows and its travel times
// both ways per position, so that a line reads only contiguous memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "routing/timeWarp.h"

namespace routing {

class RouteStretches {
 public:
  explicit RouteStretches(int routes) : routes_(static_cast<size_t>(routes)) {}

  // Route r now visits these nodes; its lines are forgotten. window(node) gives a node's
  // window as a segment, travel(a, b) the time from a to b (service at a included).
  template <class Window, class Travel>
  void reset(int r, const std::vector<int>& nodes, Window window, Travel travel);

  // Positions from .. to (from <= to) of route r travelled forwards, from the line of `from`
  // (row) or of `to` (column). The two give the same schedule.
  const WarpSegment& row(int r, int from, int to);
  const WarpSegment& column(int r, int from, int to);
  // Positions from down to `to` (from >= to) travelled backwards, from the line of `to`.
  const WarpSegment& reversed(int r, int from, int to);

  // The lines started so far, and the joins of segments that building them took.
  int64_t started() const { return started_; }
  int64_t joins() const { return joins_; }

 private:
  struct Line {
    int stamp = -1;  // the route's stamp when the line was started
    int reach = 0;   // the farthest position built: the last for rows and reversed lines, the first for columns
    WarpSegment* cells = nullptr;  // by position; set by line() on every use
  };
  struct Table {
    std::vector<WarpSegment> cells;  // line * size + position
    std::vector<Line> lines;
  };
  struct RouteData {
    int stamp = 0;
    std::vector<WarpSegment> window;   // per position
    std::vector<int64_t> ahead, back;  // per position k: travel from k to k + 1, and from k + 1 to k
    Table rows, columns, reversedLines;
  };
  static void fit(Table& table, size_t size);
  // The line of position `fixed` in the table, started anew (that position alone) when the
  // route changed since it was last used.
  Line& line(RouteData& route, Table& table, int fixed);

  std::vector<RouteData> routes_;
  int64_t started_ = 0;
  int64_t joins_ = 0;
};

template <class Window, class Travel>
void RouteStretches::reset(int r, const std::vector<int>& nodes, Window window, Travel travel) {
  RouteData& route = routes_[static_cast<size_t>(r)];
  ++route.stamp;
  const size_t size = nodes.size();
  route.window.resize(size);
  route.ahead.resize(size);
  route.back.resize(size);
  for (size_t k = 0; k < size; ++k) {
    route.window[k] = window(nodes[k]);
    if (k + 1 < size) {
      route.ahead[k] = travel(nodes[k], nodes[k + 1]);
      route.back[k] = travel(nodes[k + 1], nodes[k]);
    }
  }
  fit(route.rows, size);
  fit(route.columns, size);
  fit(route.reversedLines, size);
}

}  // namespace routing
