#pragma once
// Input checks of the model classes. Each check tests the kind and shape of one
// input and gives the very same value back, or throws CarvException with a
// fixed message (some followed by the offending value in its text form).
// Nothing is converted, copied or reordered. coveringMatrix is the one
// conversion: a new 0/1 matrix of the entries within a radius.
#include <cstdint>

#include "base/json.h"
#include "pyCarvanta/exception.h"

namespace pyCarvanta {

const base::Json& setMipGap(const base::Json& mGap);             // a real
const base::Json& setMaxSolvingTime(const base::Json& maxTime);  // an integer
const base::Json& setNum(const base::Json& num);                 // a number
// An array of numbers; with length above 0 exactly that many of them.
const base::Json& setNumVector(const base::Json& vector, std::int64_t length = 0);
const base::Json& setIntVector(const base::Json& vec);      // a list of integers
const base::Json& setDistMatrix(const base::Json& matrix);  // rows of numbers
const base::Json& setNumMatrix(const base::Json& matrix);   // rows of numbers (its text: integers)
const base::Json& setIntMatrix(const base::Json& matrix);   // rows of integers
// Null, or an array of edges, each an array of integers; with nrOfNodes above
// 0 the first two items of every edge are node numbers below nrOfNodes.
const base::Json& setEdges(const base::Json& edges, std::int64_t nrOfNodes = 0);

// 1 where an entry is at most radius, else 0; the shape of matrix.
base::Json coveringMatrix(const base::Json& matrix, const base::Json& radius);

}  // namespace pyCarvanta
