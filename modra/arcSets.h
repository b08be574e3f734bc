#pragma once
// The per-node set arrays of a set of arcs that a model asks for with
// "#@arc-sets A OUT IN": OUT[i] holds the heads j and IN[j] the tails i of the
// pairs (i, j) of A, in the order of A. Model files sum over them
// (sum{j in OUT[i]} x[i,j]), which GLPK generates in time linear in the pairs,
// where a slice of A inside an indexed constraint costs nodes x pairs. For a
// set of triples (k, i, j), whose first part tells parallel arcs apart, OUT[i]
// holds the pairs (k, j) and IN[j] the pairs (k, i) (arrays of dimen 2:
// sum{(k,j) in OUT[i]} x[k,i,j]).
#include <string>
#include <vector>

#include "modra/dataText.h"
#include "modra/directives.h"
#include "modra/message.h"

namespace modra {

// MathProg data statements "set OUT[i] := j ...;" and "set IN[j] := i ...;",
// one line per node that has such pairs; nodes without any keep the model's
// default (the model declares the arrays with "default {}").
std::string arcSetsData(const ArcSets& directive, const ArcList& arcs);

// Adds the set arrays of every directive to the data, before its closing
// "end;". A directive whose set is no set of pairs or triples in the data is an error
// message at the directive's line.
void addArcSets(const Directives& directives, TranslatedData& data, std::vector<Message>& messages);

}  // namespace modra
