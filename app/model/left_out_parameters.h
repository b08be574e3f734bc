#pragma once
// Parameters that a document may leave out and that the backend then reads from
// the problem's data, where the app's module tables have a fixed default:
// - vrp and pdp "useTimeWindows": on when some customer (vrp) or some pickup or
//   its delivery node (pdp) has a time window, the depot not counted;
// - contpmedian and contpcentre "isCapacitated": on when "capacities" is given;
// - tsp "tourType": the start and end nodes alone decide, so a given "endNode"
//   makes a path (or an open tour when it is null).
// Only hand-written or older documents leave them out: the app, the generator and
// the converter write them. An opened document gets the backend's reading of
// each such key written into its parameters, so that the app shows, checks and
// sends the problem the backend solves, and later edits of the data (a window,
// a variant, a start node) cannot change the reading behind the app's back.
#include "app/model/scenario.h"

namespace app {

// Writes the backend's reading of every such parameter that a problem of the
// document leaves out; parameters that are present are never touched.
void writeLeftOutParameters(const Scenario& scenario);

}  // namespace app
