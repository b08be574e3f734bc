#pragma once
// The ranking of the hits that a geocoder returns for one typed address: the
// hits that fit the address best first; of equally fitting ones those with the
// fewest words in name and street that the address does not mention; otherwise
// the server's order. The functions keep no state and change no hit.
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"

namespace osm_data {

// The share of the query's words found in the hit (0 .. 1), a near match
// counting with its similarity.
double addressScore(const base::Json& query, const base::Json& hit);
// The words of the hit's name and street that match no word of the query.
std::size_t extraWords(const base::Json& query, const base::Json& hit);
// A new list of the same hits in ranked order (a stable sort by the order key).
base::Json orderHits(const base::Json& query, const base::Json& hits);

namespace detail {

using OrderKey = std::tuple<double, std::size_t, std::size_t>;

// Lower-cased words of 0-9, a-z, ä ö ü é è à ç ñ ("ß" read as "ss", "...str" as "...strasse").
std::vector<std::u32string> words(const base::Json& text);
// 1.0 for equal words; 0.0 when one is a number or the shorter has fewer than 4
// characters; else the Ratcliff/Obershelp ratio when it is at least 0.75, else 0.0.
double similar(const std::u32string& a, const std::u32string& b);
// The ratio 2M / (|a| + |b|) of Python's difflib.SequenceMatcher(None, a, b),
// its automatic junk rule included.
double sequenceRatio(const std::u32string& a, const std::u32string& b);
std::pair<std::size_t, std::size_t> extraWordCounts(const base::Json& query, const base::Json& hit);
bool namesStreet(const base::Json& query, const base::Json& hit);
OrderKey orderKey(const base::Json& query, const base::Json& hit);
// x rounded to 3 decimals, half to even on its exact binary value.
double round3(double x);

// The text lower-cased by the Unicode default mapping.
std::string lowerText(const std::string& text);

std::u32string fromUtf8(const std::string& text);
std::string toUtf8(const std::u32string& text);

}  // namespace detail

}  // namespace osm_data
