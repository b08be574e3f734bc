/*
 * Validates JSON inputs by kind and shape and hands the same reference back, so a check can stand
 * inside a larger expression. A failed check goes through refuse, which prefixes the text and
 * throws CarvException. The three matrix checks share checkMatrix and differ in entry test and
 * text. coveringMatrix runs setDistMatrix first, so atMost compares only values that passed
 * isNumber.
 */
#include "pyCarvanta/tools.h"

#include <string>

#include "pyCarvanta/values.h"

namespace pyCarvanta {

namespace {

[[noreturn]] void refuse(const std::string& text) { throw CarvException("Carvanta error: " + text); }

// The result is a reference to the argument itself and is valid no longer than the argument is.
template <typename EntryTest>
const base::Json& checkMatrix(const base::Json& matrix, EntryTest entryOk, const char* entryText) {
  if (!isArray(matrix)) refuse("Wrong matrix. It is not an array.");
  for (const auto& row : matrix)
    if (!isArray(row)) refuse("Wrong matrix. It is not an array.");
  // A second walk, so that a row of the wrong kind is reported before any bad entry: [["M"], 3]
  // fails for the 3, not for the text.
  for (const auto& row : matrix)
    for (const auto& entry : row)
      if (!entryOk(entry)) refuse(entryText);
  return matrix;
}

// a <= b for two numbers, exact for integers of either sign.
bool atMost(const base::Json& a, const base::Json& b) {
  if (isInteger(a) && isInteger(b)) {
    // Two unsigned values are compared as such, since reading them as int64 could wrap. The mixed
    // answers rest on unsigned storage meaning a value above the int64 maximum.
    if (a.is_number_unsigned() || b.is_number_unsigned()) {
      if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() <= b.get<std::uint64_t>();
      if (a.is_number_unsigned()) return false;  // a > int64 max >= b
      return true;                               // b > int64 max >= a
    }
    return intValue(a) <= intValue(b);
  }
  // Reached when at least one side is a real, such as 5.0 against 5. A NaN on either side compares
  // false, so coveringMatrix marks such an entry 0.
  auto asLong = [](const base::Json& v) {
    if (isReal(v)) return static_cast<long double>(v.get<double>());
    if (v.is_number_unsigned()) return static_cast<long double>(v.get<std::uint64_t>());
    return static_cast<long double>(intValue(v));
  };
  return asLong(a) <= asLong(b);
}

}  // namespace

const base::Json& setMipGap(const base::Json& mGap) {
  // The kind alone counts: the integer 0 is refused, while -0.5 and NaN pass.
  if (!isReal(mGap)) refuse("Wrong mipGap: " + base::textOf(mGap));
  return mGap;
}

const base::Json& setMaxSolvingTime(const base::Json& maxTime) {
  if (!isInteger(maxTime)) refuse("Wrong maximal solving time: " + base::textOf(maxTime));
  return maxTime;
}

const base::Json& setNum(const base::Json& num) {
  if (!isNumber(num)) refuse("Wrong number: " + base::textOf(num));
  return num;
}

const base::Json& setNumVector(const base::Json& vector, std::int64_t length) {
  if (!isArray(vector)) refuse("Wrong vector ");
  // A length of 0 or below turns the size test off; otherwise it runs before the items are looked
  // at.
  if (length > 0 && static_cast<std::int64_t>(vector.size()) != length) refuse("Wrong vector ");
  for (const auto& item : vector)
    if (!isNumber(item)) refuse("Wrong vector, Contains more than just numbers.");
  return vector;
}

const base::Json& setIntVector(const base::Json& vec) {
  if (!isArray(vec)) refuse("Wrong vector. It is not an array.");
  for (const auto& item : vec)
    if (!isInteger(item)) refuse("Wrong vector. Contains more than just integers.");
  return vec;
}

const base::Json& setDistMatrix(const base::Json& matrix) {
  return checkMatrix(matrix, isNumber, "Wrong matrix. Contains more than just numbers.");
}

// The cost-matrix check passes reals as well, yet its text names integers, as
// it always has: only the distance-matrix check speaks of numbers.
const base::Json& setNumMatrix(const base::Json& matrix) {
  return checkMatrix(matrix, isNumber, "Wrong matrix. Contains more than just integers.");
}

const base::Json& setIntMatrix(const base::Json& matrix) {
  return checkMatrix(matrix, isInteger, "Wrong matrix. Contains more than just integers.");
}

const base::Json& setEdges(const base::Json& edges, std::int64_t nrOfNodes) {
  if (edges.is_null()) return edges;
  if (!isArray(edges)) refuse("Wrong edges. It is not an list or tuple.");
  for (const auto& edge : edges) {
    bool ok = isArray(edge);
    // An empty edge passes this loop and stays accepted when no node range is given.
    if (ok)
      for (const auto& item : edge) ok = ok && isInteger(item);
    // With a node range, an edge without two items has no ends to test: refused.
    if (ok && nrOfNodes > 0) ok = edge.size() >= 2 && intInRange(edge[0], nrOfNodes) && intInRange(edge[1], nrOfNodes);
    if (!ok) refuse("Wrong edges " + base::textOf(edge));
  }
  return edges;
}

base::Json coveringMatrix(const base::Json& matrix, const base::Json& radius) {
  if (!isNumber(radius)) refuse("Wrong covering radius: " + base::textOf(radius));
  setDistMatrix(matrix);
  base::Json result = base::Json::array();
  for (const auto& row : matrix) {
    base::Json covered = base::Json::array();
    for (const auto& entry : row) covered.push_back(atMost(entry, radius) ? 1 : 0);
    result.push_back(std::move(covered));
  }
  return result;
}

}  // namespace pyCarvanta
