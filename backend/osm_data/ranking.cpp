/*
 * Ranks geocoder hits by comparing the words of a typed query with the words in each hit's fields.
 * Both sides go through words(), which lower-cases and splits the text, and pairs of words are
 * judged by similar(), which falls back on a character matcher when they differ. addressScore
 * averages the best similarity per query word, while extraWordCounts looks the other way and
 * counts words of the hit that the query lacks. orderKey joins both results into one tuple per
 * hit, and orderHits sorts by it. Apart from the locale in lowerChar, nothing is kept between
 * calls.
 */
#include "osm_data/ranking.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

#include "base/rounding.h"
#include "base/utf8.h"

namespace osm_data {

using base::Json;

namespace detail {

namespace {

// Unicode lower-casing by the C.UTF-8 locale's tables, which follow the default
// case mapping; without that locale, ASCII and Latin-1.
char32_t lowerChar(char32_t c) {
  // Created on the first call and kept until the process ends. It is handed to towlower_l
  // explicitly, so the program's global locale has no influence.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 != static_cast<locale_t>(nullptr)) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x1E9E) return 0xDF;
  return c;
}

// Works on whole strings because one character may become two, which lowerChar cannot return.
std::u32string lowered(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c == 0x130) {  // capital I with dot: i and a combining dot above
      out += U'i';
      out += char32_t{0x307};
    } else {
      out += lowerChar(c);
    }
  }
  return out;
}

// Expects lower-cased input: a capital letter would split a word here. Sharp s is absent because
// words() has already replaced it.
bool kept(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xE9 ||
         c == 0xE8 || c == 0xE0 || c == 0xE7 || c == 0xF1;
}

// The empty word is no number, and neither is a mixed one such as "12a".
bool isNumberWord(const std::u32string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
}

std::string textOfValue(const Json& value) {
  if (value.is_null()) return "";
  return base::textOf(value);
}

std::string member(const Json& hit, const char* key) {
  if (!hit.is_object()) return "";
  auto it = hit.find(key);
  return it == hit.end() ? std::string() : textOfValue(*it);
}

// The blank between fields keeps the last word of one from fusing with the first of the next. A
// missing field merely leaves an additional blank, which yields no word.
std::vector<std::u32string> hitWords(const Json& hit) {
  std::string text;
  bool first = true;
  for (const char* key : {"name", "street", "postcode", "city", "_district", "country", "countrycode"}) {
    if (!first) text += ' ';
    first = false;
    text += member(hit, key);
  }
  return words(Json(text));
}

double bestSimilarity(const std::u32string& w, const std::vector<std::u32string>& h) {
  double best = 0.0;
  for (const auto& x : h) best = std::max(best, similar(w, x));
  return best;
}

// True for an empty q, so against a query without words each word of the hit counts as extra.
bool matchesNone(const std::u32string& x, const std::vector<std::u32string>& q) {
  return std::all_of(q.begin(), q.end(), [&](const std::u32string& w) { return similar(w, x) == 0.0; });
}

// Neumaier's compensated sum, as Python's sum() of reals.
double compensatedSum(const std::vector<double>& values) {
  // c gathers the low-order part that each addition rounds away, taken from the smaller operand.
  // Ten times 0.1 thus gives 1.0 instead of 0.9999999999999999.
  double sum = 0.0, c = 0.0;
  for (double x : values) {
    const double t = sum + x;
    if (std::fabs(sum) >= std::fabs(x))
      c += (sum - t) + x;
    else
      c += (x - t) + sum;
    sum = t;
  }
  // After an overflow c may be infinite or NaN, and adding it would spoil an infinite sum.
  if (c != 0.0 && std::isfinite(c)) sum += c;
  return sum;
}

// A common run: a[i, i+k) equals b[j, j+k). k == 0 means that no match was found.
struct Block {
  std::size_t i, j, k;
};

// difflib.SequenceMatcher(None, a, b) without a junk function: b's index with
// the automatic junk rule, the longest match and the matching blocks.
class SequenceMatcher {
 public:
  // Keeps references, so both strings must outlive the matcher. The positions per character are
  // stored in ascending order, which longestMatch relies on.
  SequenceMatcher(const std::u32string& a, const std::u32string& b) : a_(a), b_(b) {
    for (std::size_t j = 0; j < b.size(); ++j) b2j_[b[j]].push_back(j);
    const std::size_t n = b.size();
    // With n = 250, ntest is 3, so a character occurring four times or more leaves the index.
    if (n >= 200) {
      const std::size_t ntest = n / 100 + 1;
      for (auto it = b2j_.begin(); it != b2j_.end();) {
        if (it->second.size() > ntest)
          it = b2j_.erase(it);
        else
          ++it;
      }
    }
  }

  // Takes the longest common run, then treats the pieces to its left and right alike, using a
  // stack instead of recursion. For "abxcd" and "abcd" it finds "ab", then "cd" in the right-hand
  // pieces, 4 in all. The order of the pieces does not matter, as sizes are just added up.
  std::size_t matchedCharacters() const {
    std::size_t total = 0;
    std::vector<std::array<std::size_t, 4>> queue{{0, a_.size(), 0, b_.size()}};
    while (!queue.empty()) {
      const auto [alo, ahi, blo, bhi] = queue.back();
      queue.pop_back();
      const Block m = longestMatch(alo, ahi, blo, bhi);
      if (m.k == 0) continue;
      total += m.k;
      if (alo < m.i && blo < m.j) queue.push_back({alo, m.i, blo, m.j});
      if (m.i + m.k < ahi && m.j + m.k < bhi) queue.push_back({m.i + m.k, ahi, m.j + m.k, bhi});
    }
    return total;
  }

 private:
  // Searches a[alo, ahi) and b[blo, bhi). While row i is processed, j2len[j] holds the length of
  // the common run ending at a[i-1] and b[j], so two rows suffice.
  Block longestMatch(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) const {
    std::size_t besti = alo, bestj = blo, bestsize = 0;
    std::unordered_map<std::size_t, std::size_t> j2len, newj2len;
    for (std::size_t i = alo; i < ahi; ++i) {
      newj2len.clear();
      auto found = b2j_.find(a_[i]);
      if (found != b2j_.end()) {
        for (std::size_t j : found->second) {
          if (j < blo) continue;
          // Stopping here is right only because the positions ascend.
          if (j >= bhi) break;
          std::size_t previous = 0;
          if (j > 0) {
            auto it = j2len.find(j - 1);
            if (it != j2len.end()) previous = it->second;
          }
          const std::size_t k = newj2len[j] = previous + 1;
          // The strict comparison keeps the first of equally long runs, and the choice decides
          // which pieces remain to be matched.
          if (k > bestsize) {
            besti = i - k + 1;
            bestj = j - k + 1;
            bestsize = k;
          }
        }
      }
      // Also done when a[i] is not in the index: the row is then empty, which ends the runs
      // reaching up to it.
      std::swap(j2len, newj2len);
    }
    // Popular characters are not in the index; the match grows over them here.
    while (besti > alo && bestj > blo && a_[besti - 1] == b_[bestj - 1]) {
      --besti;
      --bestj;
      ++bestsize;
    }
    while (besti + bestsize < ahi && bestj + bestsize < bhi && a_[besti + bestsize] == b_[bestj + bestsize]) ++bestsize;
    return {besti, bestj, bestsize};
  }

  const std::u32string& a_;
  const std::u32string& b_;
  std::unordered_map<char32_t, std::vector<std::size_t>> b2j_;
};

}  // namespace

std::u32string fromUtf8(const std::string& text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    std::size_t length = 1;
    if (base::decodeUtf8(text, pos, &c, &length)) {
      out += c;
    } else {
      out += char32_t{0xFFFD};  // a byte that is no UTF-8 counts as one unknown character
      // Guarantees progress by exactly one byte, whatever the failed decoding left in length.
      length = 1;
    }
    pos += length;
  }
  return out;
}

std::string toUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) base::appendUtf8(out, c);
  return out;
}

std::string lowerText(const std::string& text) { return toUtf8(lowered(fromUtf8(text))); }

// Sharp s is replaced after lower-casing, so its capital form is covered too.
std::vector<std::u32string> words(const Json& text) {
  const std::string raw = textOfValue(text);
  std::u32string low;
  for (char32_t c : lowered(fromUtf8(raw))) {
    if (c == 0xDF)
      low += U"ss";
    else
      low += c;
  }
  std::vector<std::u32string> out;
  std::u32string word;
  auto finish = [&] {
    if (word.empty()) return;
    // The size check comes first because size() - 3 would wrap for shorter words. "hauptstr"
    // becomes "hauptstrasse", and a lone "str" becomes "strasse".
    if (word.size() >= 3 && word.compare(word.size() - 3, 3, U"str") == 0) word += U"asse";
    out.push_back(std::move(word));
    word.clear();
  };
  for (char32_t c : low) {
    if (kept(c))
      word += c;
    else
      finish();
  }
  // The last word has no separator after it to finish it.
  finish();
  return out;
}

double sequenceRatio(const std::u32string& a, const std::u32string& b) {
  const std::size_t length = a.size() + b.size();
  // Two empty strings count as equal, which also avoids dividing zero by zero.
  if (length == 0) return 1.0;
  const std::size_t matches = SequenceMatcher(a, b).matchedCharacters();
  return 2.0 * static_cast<double>(matches) / static_cast<double>(length);
}

// Equality is tested first, since it is the one way for numbers and short words to match. Lengths
// 4 and 7 allow at most 8/11 = 0.73 and are rejected unmatched; 4 and 6 allow 0.8 and go on to
// sequenceRatio.
double similar(const std::u32string& a, const std::u32string& b) {
  if (a == b) return 1.0;
  if (isNumberWord(a) || isNumberWord(b)) return 0.0;
  if (std::min(a.size(), b.size()) < 4) return 0.0;
  // The ratio is at most 2 min / (|a| + |b|): words of too different lengths need no
  // matching (a hit word of megabytes would take seconds for every query word).
  if (2.0 * static_cast<double>(std::min(a.size(), b.size())) / static_cast<double>(a.size() + b.size()) < 0.75)
    return 0.0;
  const double r = sequenceRatio(a, b);
  return r >= 0.75 ? r : 0.0;
}

// Returns the count for the name first, then for the street. Repeated words count each time.
std::pair<std::size_t, std::size_t> extraWordCounts(const Json& query, const Json& hit) {
  const auto q = words(query);
  std::size_t counts[2] = {0, 0};
  const char* keys[2] = {"name", "street"};
  for (int k = 0; k < 2; ++k)
    for (const auto& x : words(Json(member(hit, keys[k]))))
      if (matchesNone(x, q)) ++counts[k];
  return {counts[0], counts[1]};
}

bool namesStreet(const Json& query, const Json& hit) {
  const auto q = words(query);
  for (const auto& x : words(Json(member(hit, "street")))) {
    // A shared house number says nothing about the street, so "12" does not name "Gartenweg 12".
    if (isNumberWord(x)) continue;
    for (const auto& w : q)
      if (similar(w, x) > 0) return true;
  }
  return false;
}

double round3(double x) { return base::roundHalfEven(x, 3); }

// The score is negated so that ascending order puts the best fit first, and rounded so that tiny
// differences leave the decision to the extra words. If the query names the street, its extra
// words weigh as much as those of the name: counts 1 and 2 become 3 and 0. Otherwise they only
// break ties.
OrderKey orderKey(const Json& query, const Json& hit) {
  auto [n, s] = extraWordCounts(query, hit);
  if (namesStreet(query, hit)) {
    n += s;
    s = 0;
  }
  return {-round3(addressScore(query, hit)), n, s};
}

}  // namespace detail

// Words of the hit that the query lacks do not lower the score, and one hit word may serve several
// query words. The early return also keeps the division from meeting a zero count.
double addressScore(const Json& query, const Json& hit) {
  const auto q = detail::words(query);
  const auto h = detail::hitWords(hit);
  if (q.empty() || h.empty()) return 0.0;
  std::vector<double> best;
  best.reserve(q.size());
  for (const auto& w : q) best.push_back(detail::bestSimilarity(w, h));
  return detail::compensatedSum(best) / static_cast<double>(q.size());
}

std::size_t extraWords(const Json& query, const Json& hit) {
  const auto [n, s] = detail::extraWordCounts(query, hit);
  return n + s;
}

Json orderHits(const Json& query, const Json& hits) {
  // Keys are computed once per hit, not in each comparison, because the matching is costly. The
  // sort moves indices, leaving the hits in place until they are appended to the result.
  std::vector<detail::OrderKey> keys;
  keys.reserve(hits.size());
  for (const Json& hit : hits) keys.push_back(detail::orderKey(query, hit));
  std::vector<std::size_t> order(hits.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  Json out = Json::array();
  for (std::size_t i : order) out.push_back(hits[i]);
  return out;
}

}  // namespace osm_data
