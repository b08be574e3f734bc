#pragma once
// Schedules with time windows summarised per sequence of visits so that two sequences join
// in constant time. A route may reach a visit after its window closes at the price of
// travelling back in time to the window's end ("time warp"); a route is on time when its
// time warp is zero. Travel times include the service at the visit left.
#include <cstdint>

namespace routing {

struct WarpSegment {
  int64_t duration = 0;  // from the start at the first visit to the start at the last, waits included
  int64_t warp = 0;      // time warp
  int64_t earliest = 0;  // the earliest start at the first visit that reaches this duration and warp
  int64_t latest = 0;    // the latest start at the first visit that adds no time warp

  static WarpSegment visit(int64_t open, int64_t close) { return {0, 0, open, close}; }
};

// a, then a travel of `travel` from a's last visit to b's first, then b.
inline WarpSegment join(const WarpSegment& a, int64_t travel, const WarpSegment& b) {
  const int64_t shift = a.duration - a.warp + travel;
  const int64_t wait = b.earliest - shift - a.latest > 0 ? b.earliest - shift - a.latest : 0;
  const int64_t late = a.earliest + shift - b.latest > 0 ? a.earliest + shift - b.latest : 0;
  WarpSegment s;
  s.duration = a.duration + b.duration + travel + wait;
  s.warp = a.warp + b.warp + late;
  s.earliest = (b.earliest - shift > a.earliest ? b.earliest - shift : a.earliest) - wait;
  s.latest = (b.latest - shift < a.latest ? b.latest - shift : a.latest) + late;
  return s;
}

// The time warp of join(a, travel, b) alone.
inline int64_t joinedWarp(const WarpSegment& a, int64_t travel, const WarpSegment& b) {
  const int64_t late = a.earliest + a.duration - a.warp + travel - b.latest;
  return a.warp + b.warp + (late > 0 ? late : 0);
}

// A segment followed by single visits, kept only as far as the time warp of what follows needs
// it: the earliest start at the last visit and the warp so far. It gives the warp of joining the
// visits one by one onto the segment and then joinedWarp() with a last segment, in fewer steps.
struct WarpFront {
  int64_t end = 0;  // the earliest start at the last visit, after travelling back in time
  int64_t warp = 0;

  static WarpFront of(const WarpSegment& s) { return {s.earliest + s.duration - s.warp, s.warp}; }
  // Then a travel of `travel` and a visit open from `open` to `close`.
  void visit(int64_t travel, int64_t open, int64_t close) {
    const int64_t arrival = end + travel;
    const int64_t late = arrival - close > 0 ? arrival - close : 0;
    end = (arrival > open ? arrival : open) - late;
    warp += late;
  }
  // The time warp of this, a travel of `travel`, then b.
  int64_t warpBefore(int64_t travel, const WarpSegment& b) const {
    const int64_t late = end + travel - b.latest;
    return warp + b.warp + (late > 0 ? late : 0);
  }
};

}  // namespace routing
