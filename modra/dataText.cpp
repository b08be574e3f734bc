/*
 * Translates a data text made of '%name' blocks into a MathProg data section, and collects scalar
 * values and selected arcs on the way. The text is read line by line: a header line either
 * completes its block at once or leaves it open, and the lines that follow go to the handler for
 * that kind of block until a lone '>'. Finished sets stay in memory because a dense array lists
 * only values, and its indices are rebuilt from the sets; a set must therefore come before the
 * dense arrays over it. Each input line yields one output line, so line numbers agree in both
 * texts. Bad input ends the translation with a DataTextError carrying a line number.
 */
#include "modra/dataText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace modra {

namespace {

// kDataInfinity as MathProg data.
constexpr const char* kPlusInfinity = "1e308";
constexpr const char* kMinusInfinity = "-1e308";
// The ranges of one data text expand to at most this many elements in all: far more than the
// node sets of a real model, and about 150 MB with the translator's copy (10^8 took 4 GB).
constexpr std::int64_t kMaxRangeElements = 1'000'000;
// A dense array writes the index texts of every value out again, so a few long index texts in a
// small data text could expand without end; the translated data may be this many times the text,
// and at least kMinDataBytes (real data expand by a factor of two to four).
constexpr std::size_t kDataExpansion = 64;
// 64 MiB. With a factor of 64 this floor decides for texts up to 1 MiB; above that the limit grows
// with the text.
constexpr std::size_t kMinDataBytes = 64u << 20;

// The quoted flag keeps a text such as ">" or "set" apart from the same characters used as syntax.
struct Token {
  bool quoted = false;
  std::string text;  // without the quotes when quoted
};

// Splits at blanks and tabs, except inside double quotes: %p < "a b" > gives the four tokens %p,
// <, a b and >. An empty text "" is kept as a quoted token with no characters.
std::vector<Token> tokenize(std::string_view line, int lineNo) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos)
        throw DataTextError("text without its closing double quote (a text may not hold a line feed)", lineNo);
      // The closing quote must end the token. This refuses "a"b and "a""b", and it lets
      // quoteSymbol add quotes without escaping anything.
      if (close + 1 < line.size() && !blank(line[close + 1]))
        throw DataTextError("a text may not hold a double quote", lineNo);
      tokens.push_back({true, std::string(line.substr(i + 1, close - i - 1))});
      i = close + 1;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !blank(line[end])) ++end;
    tokens.push_back({false, std::string(line.substr(i, end - i))});
    i = end;
  }
  return tokens;
}

// Checks the form only, so a whole number too long for 64 bits still passes and can serve as an
// index text. A lone sign and the empty string fail.
bool isInteger(const std::string& s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Gives nothing for an empty string, trailing characters or a number outside 64 bits, so callers
// need a single test.
std::optional<std::int64_t> toInt(const std::string& s) {
  std::int64_t v = 0;
  // std::from_chars does not accept a leading '+', so it is stepped over.
  const char* b = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A MathProg symbolic name: a letter or underscore, then letters, digits, underscores.
bool isName(const std::string& s) {
  // The cast matters: the <cctype> functions are undefined for negative char values, which bytes
  // above 127 can be.
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string quoteSymbol(const std::string& text) { return "\"" + text + "\""; }

// One set element or sparse key part: a whole number or a text.
std::string indexText(const Token& t, int lineNo) {
  if (t.quoted) return quoteSymbol(t.text);
  // Dropping the '+' makes +5 and 5 the same index text.
  if (isInteger(t.text)) return t.text[0] == '+' ? t.text.substr(1) : t.text;
  throw DataTextError("'" + t.text + "' is not a valid index (only whole numbers and texts)", lineNo);
}

// One parameter value; value holds its number for the scalars table.
std::string valueText(const Token& t, int lineNo, DataValue* value = nullptr) {
  // The result is MathProg text, while the optional value keeps the spelling of the input: True
  // returns "1" but is stored with the text True and the number 1.
  if (t.quoted) {
    if (value) *value = {true, t.text, 0};
    return quoteSymbol(t.text);
  }
  const std::string& s = t.text;
  if (s == "True" || s == "False") {
    if (value) *value = {false, s, s == "True" ? 1.0 : 0.0};
    return s == "True" ? "1" : "0";
  }
  double v = 0;
  const char* b = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // On a range error from_chars leaves v unchanged, so strtod decides between the two cases:
    // 1e999 becomes infinity, and 1e-999 becomes zero or a tiny number.
    v = std::strtod(s.c_str(), nullptr);
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    throw DataTextError("'" + s + "' is not a value (numbers, texts in double quotes, True, False)", lineNo);
  }
  // from_chars accepts the words nan and inf, so NaN has to be refused here. Infinity goes on to
  // the next lines.
  if (std::isnan(v)) throw DataTextError("NaN is not a valid value", lineNo);
  if (value) *value = {false, s, v};
  // Both inf and 1e999 are written as 1e308, but the scalars table has already stored the true
  // infinity.
  if (std::isinf(v)) return v > 0 ? kPlusInfinity : kMinusInfinity;
  return s[0] == '+' ? s.substr(1) : s;
}

// The elements of a set, each as its index texts joined by blanks (tuples: one
// text per part), in the order of the data text.
using Elements = std::vector<std::string>;

// What must be remembered between a header line and its '>'. Scalars and range sets are complete
// on one line, so their kind stays None. Assigning a fresh OpenBlock is how a block is ended,
// which also resets the rank to 1.
struct OpenBlock {
  enum Kind { None, Set, Dense, Sparse } kind = None;
  std::string name;
  int headerLine = 0;
  int rank = 1;  // sets
  // dense arrays: the sets of the index and the position in their product
  std::vector<const Elements*> sets;
  // Runs parallel to sets: position[k] is the index of the current element within *sets[k].
  std::vector<std::size_t> position;
  // True when no index combination is left to receive a value.
  bool exhausted = false;
  std::size_t count = 0;
};

// Good for one run: the result is moved out at the end, while the sets and the count of range
// elements would carry over.
class Translator {
 public:
  explicit Translator(const std::set<std::string>& arcSets) : arcSets_(arcSets) {}

  TranslatedData run(std::string_view text) {
    // Has to be set before the first line, since denseLine checks against it.
    maxDataBytes_ = std::max(kMinDataBytes, text.size() * kDataExpansion);
    int lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      // Removes the carriage return of a CRLF line end, which would otherwise become part of the
      // last token.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      translateLine(line, lineNo);
      // Written for blank lines too, which keeps the line numbers of both texts in step.
      out_.mathProg += '\n';
      start = end + 1;
    }
    // Reports the line of the header, because the end of the text would not show which block was
    // left open.
    if (block_.kind != OpenBlock::None)
      throw DataTextError("the block of " + block_.name + " is not closed with '>'", block_.headerLine);
    out_.mathProg += "end;\n";
    return std::move(out_);
  }

 private:
  void translateLine(std::string_view line, int lineNo) {
    std::vector<Token> tokens = tokenize(line, lineNo);
    // Blank lines are allowed between blocks and inside them.
    if (tokens.empty()) return;
    if (block_.kind == OpenBlock::None) {
      header(tokens, lineNo);
      return;
    }
    // Only a bare '>' alone on its line closes the block; the quoted text ">" is an ordinary set
    // element.
    if (tokens.size() == 1 && !tokens[0].quoted && tokens[0].text == ">") {
      closeBlock(lineNo);
      return;
    }
    switch (block_.kind) {
      case OpenBlock::Set: setLine(tokens, lineNo); break;
      case OpenBlock::Dense: denseLine(tokens, lineNo); break;
      case OpenBlock::Sparse: sparseLine(tokens, lineNo); break;
      case OpenBlock::None: break;
    }
  }

  static bool is(const Token& t, const char* word) { return !t.quoted && t.text == word; }

  // Chooses the kind of block from its first two tokens: '%S set <' is a set, '%p < 5 >' a scalar
  // and '%c[S,T] <' an array. The new block is stored before the choice because the methods called
  // here read its name and rank.
  void header(const std::vector<Token>& tokens, int lineNo) {
    const Token& first = tokens[0];
    if (first.quoted || first.text.size() < 2 || first.text[0] != '%')
      throw DataTextError("a block must begin with '%' and a name", lineNo);
    std::string head = first.text.substr(1);
    auto bracket = head.find('[');
    std::string name = head.substr(0, bracket);
    if (!isName(name)) throw DataTextError("'" + name + "' is not a name", lineNo);
    block_ = OpenBlock{};
    block_.name = name;
    block_.headerLine = lineNo;
    if (tokens.size() >= 2 && (is(tokens[1], "set") || tokens[1].text.rfind("set[", 0) == 0) && !tokens[1].quoted) {
      setHeader(tokens, lineNo);
    } else if (bracket == std::string::npos) {
      scalar(tokens, lineNo);
    } else {
      // Tokens end at blanks, so '%c[S, T]' fails here: its first token is '%c[S,'. For c[S,T] the
      // bracket is at 1 and the size is 6, so the next call passes the 3 characters S,T.
      if (head.back() != ']') throw DataTextError("the sets of " + name + " must end with ']'", lineNo);
      arrayHeader(tokens, head.substr(bracket + 1, head.size() - bracket - 2), lineNo);
    }
  }

  void setHeader(const std::vector<Token>& tokens, int lineNo) {
    const std::string& word = tokens[1].text;
    if (word != "set") {
      // For set[2] this takes the one character between the brackets. A word cut short to 'set['
      // gives an empty text, which toInt refuses.
      auto rank = toInt(word.substr(4, word.size() - 5));
      if (word.back() != ']' || !rank || *rank < 1) throw DataTextError("bad set rank '" + word + "'", lineNo);
      block_.rank = static_cast<int>(*rank);
    }
    if (tokens.size() < 3 || !is(tokens[2], "<")) throw DataTextError("'<' expected after the set's name", lineNo);
    // Creates the entry as well as emptying it. A set without elements is thus still known to
    // arrayHeader, and a set given twice starts afresh.
    sets_[block_.name].clear();
    // The arcs entry made here is what setLine looks for; without it the tuples are translated but
    // not collected.
    if ((block_.rank == 2 || block_.rank == 3) && arcSets_.count(block_.name)) out_.arcs[block_.name].clear();
    out_.mathProg += "set " + block_.name + " :=";
    if (tokens.size() == 3) {
      block_.kind = OpenBlock::Set;
      return;
    }
    // A range stands on the header line itself, as in '%S set < 1..3 >', which is five tokens. It
    // produces single numbers, hence rank 1 only.
    if (tokens.size() != 5 || !is(tokens[4], ">") || block_.rank != 1)
      throw DataTextError("a range set is written '< n..m >' or '< n(k)m >'", lineNo);
    range(tokens[3], lineNo);
    out_.mathProg += ";";
    block_ = OpenBlock{};
  }

  // Expands n..m in steps of 1, or n(k)m in steps of k, into both the output and the stored set.
  // 10(-3)1 gives 10, 7, 4, 1.
  void range(const Token& t, int lineNo) {
    std::optional<std::int64_t> from, step = 1, to;
    const std::string& s = t.text;
    auto dots = s.find("..");
    auto open = s.find('(');
    auto close = s.find(')');
    if (!t.quoted && dots != std::string::npos) {
      from = toInt(s.substr(0, dots));
      to = toInt(s.substr(dots + 2));
    } else if (!t.quoted && open != std::string::npos && close != std::string::npos && open < close) {
      from = toInt(s.substr(0, open));
      step = toInt(s.substr(open + 1, close - open - 1));
      to = toInt(s.substr(close + 1));
    }
    if (!from || !step || !to) throw DataTextError("'" + s + "' is not a range n..m or n(k)m", lineNo);
    if (*step == 0) throw DataTextError("the step of range '" + s + "' is 0", lineNo);
    // Counted in 128 bits: the span of -9223372036854775808..0 does not fit in 64.
    const __int128 span = static_cast<__int128>(*to) - *from, by = *step;
    // The division rounds down to whole steps: 1(2)6 has span 5 and gives 5 / 2 + 1 = 3 elements,
    // 1, 3 and 5. A step that points away from the end gives an empty set, so 5..1 has no
    // elements, while 5..5 has one.
    const __int128 count128 = (span == 0 || (span > 0) == (by > 0)) ? span / by + 1 : 0;
    // Tested before anything is reserved or written, and against what earlier ranges have left
    // over. It also guarantees that the count fits in 64 bits.
    if (count128 > kMaxRangeElements - rangeElements_)
      throw DataTextError("range '" + s + "' has too many elements: the ranges of the data may have " +
                              std::to_string(kMaxRangeElements) + " elements in all",
                          lineNo);
    const auto count = static_cast<std::int64_t>(count128);
    rangeElements_ += count;
    Elements& elements = sets_[block_.name];
    elements.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      // i * step alone may pass the 64-bit range; from + i * step lies between from and to
      elements.push_back(std::to_string(static_cast<std::int64_t>(*from + static_cast<__int128>(i) * *step)));
      out_.mathProg += ' ';
      out_.mathProg += elements.back();
    }
  }

  void scalar(const std::vector<Token>& tokens, int lineNo) {
    // Name, '<', value and '>' must all stand on this one line.
    if (tokens.size() != 4 || !is(tokens[1], "<") || !is(tokens[3], ">"))
      throw DataTextError("a scalar is written '%" + block_.name + " < value >'", lineNo);
    DataValue value;
    std::string text = valueText(tokens[2], lineNo, &value);
    out_.scalars[block_.name] = value;
    out_.mathProg += "param " + block_.name + " := " + text + ";";
    block_ = OpenBlock{};
  }

  void arrayHeader(const std::vector<Token>& tokens, const std::string& setNames, int lineNo) {
    if (tokens.size() == 2 && is(tokens[1], "<")) {
      block_.kind = OpenBlock::Dense;
      std::size_t start = 0;
      while (true) {
        // Splits the names at commas, in the order in which denseLine runs through the sets.
        auto comma = setNames.find(',', start);
        std::string set = setNames.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto found = sets_.find(set);
        if (found == sets_.end())
          throw DataTextError("the set " + set + " of " + block_.name + " is not in the data", lineNo);
        // The pointer stays valid while the array is read: std::map does not move its entries, and
        // only a set block changes them, which cannot begin before this block is closed.
        block_.sets.push_back(&found->second);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      block_.position.assign(block_.sets.size(), 0);
      // One empty set makes the whole product empty. The array may then only be closed at once,
      // and denseLine does not index into an empty vector.
      for (const Elements* s : block_.sets)
        if (s->empty()) block_.exhausted = true;
      out_.mathProg += "param " + block_.name + " :=";
      return;
    }
    // Position of the word indices: 1 in '%c[S] indices <' and 3 in '%c[S] = 0 indices <', where
    // the default takes two tokens.
    std::size_t next = 1;
    std::string defaultText;
    if (tokens.size() >= 3 && is(tokens[1], "=")) {
      defaultText = " default " + valueText(tokens[2], lineNo);
      next = 3;
    }
    if (tokens.size() != next + 2 || !is(tokens[next], "indices") || !is(tokens[next + 1], "<"))
      throw DataTextError(
          "an array is written '%" + block_.name + "[S]  <' or '%" + block_.name + "[S]  = default  indices <'",
          lineNo);
    // Each entry of a sparse array brings its own index, so its sets are not looked up and may
    // come later in the data.
    block_.kind = OpenBlock::Sparse;
    out_.mathProg += "param " + block_.name + defaultText + " :=";
  }

  void setLine(const std::vector<Token>& tokens, int lineNo) {
    if (static_cast<int>(tokens.size()) != block_.rank)
      throw DataTextError("an element of " + block_.name + " needs " + std::to_string(block_.rank) + " parts", lineNo);
    // The same parts are joined in two ways: with blanks for the stored set, as a dense array
    // writes its indices, and with commas for the tuple form of a MathProg set.
    std::string element, tuple;
    std::vector<std::string> parts;
    for (const Token& t : tokens) {
      std::string part = indexText(t, lineNo);
      if (!element.empty()) {
        element += ' ';
        tuple += ',';
      }
      element += part;
      tuple += part;
      parts.push_back(std::move(part));
    }
    if (block_.rank == 2 || block_.rank == 3) {
      auto kept = out_.arcs.find(block_.name);
      if (kept != out_.arcs.end()) {
        if (block_.rank == 2) {
          kept->second.push_back({std::move(parts[0]), std::move(parts[1])});
        } else {
          kept->second.push_back({std::move(parts[1]), std::move(parts[2]), std::move(parts[0])});
        }
      }
    }
    std::string& out = out_.mathProg;
    if (block_.rank == 1) {
      out += ' ';
      out += element;
    } else {
      out += " (";
      out += tuple;
      out += ')';
    }
    sets_[block_.name].push_back(std::move(element));
  }

  // Values may be spread over lines in any way; the position carries on from one line to the next.
  void denseLine(const std::vector<Token>& tokens, int lineNo) {
    for (const Token& t : tokens) {
      // Must come before the index lookups, since the positions have wrapped to 0 once the array
      // is full.
      if (block_.exhausted) throw DataTextError(block_.name + " has more values than its sets have elements", lineNo);
      std::string& out = out_.mathProg;
      std::size_t indexBytes = 0;
      for (std::size_t k = 0; k < block_.sets.size(); ++k)
        indexBytes += 1 + (*block_.sets[k])[block_.position[k]].size();
      // Compares the whole output so far, not just this array, and does so before the index texts
      // are appended. The value's own text is not counted.
      if (out.size() + indexBytes > maxDataBytes_)
        throw DataTextError("the array " + block_.name + " expands to more than " + std::to_string(maxDataBytes_) +
                                " bytes of model data with the index texts of its values",
                            lineNo);
      for (std::size_t k = 0; k < block_.sets.size(); ++k) {
        out += ' ';
        out += (*block_.sets[k])[block_.position[k]];
      }
      out += ' ';
      out += valueText(t, lineNo);
      ++block_.count;
      // odometer over the product of the sets, the last set fastest
      std::size_t k = block_.sets.size();
      while (k > 0) {
        --k;
        // With sets of 2 and 3 elements the positions run (0,0), (0,1), (0,2), (1,0) and on to
        // (1,2). The step after that wraps both, and the wrap of the first set marks the array as
        // full.
        if (++block_.position[k] < block_.sets[k]->size()) break;
        block_.position[k] = 0;
        if (k == 0) block_.exhausted = true;
      }
    }
  }

  // The last token is the value and all before it form the index, so each line holds exactly one
  // entry.
  void sparseLine(const std::vector<Token>& tokens, int lineNo) {
    if (tokens.size() < 2) throw DataTextError("an entry of " + block_.name + " needs an index and a value", lineNo);
    std::string& out = out_.mathProg;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      out += ' ';
      out += indexText(tokens[i], lineNo);
    }
    out += ' ';
    out += valueText(tokens.back(), lineNo);
  }

  void closeBlock(int lineNo) {
    // Together with the check in denseLine this demands exactly one value per index combination.
    // Sets and sparse arrays may be closed at any point, even empty.
    if (block_.kind == OpenBlock::Dense && !block_.exhausted)
      throw DataTextError(block_.name + " has fewer values than its sets have elements", lineNo);
    out_.mathProg += ";";
    block_ = OpenBlock{};
  }

  // Held by reference, so the caller's set must outlive the translator.
  const std::set<std::string>& arcSets_;
  TranslatedData out_;
  std::map<std::string, Elements> sets_;
  OpenBlock block_;
  std::int64_t rangeElements_ = 0;  // of every range so far
  std::size_t maxDataBytes_ = kMinDataBytes;
};

}  // namespace

TranslatedData translateDataText(std::string_view text, const std::set<std::string>& arcSets) {
  return Translator(arcSets).run(text);
}

// Numbers are compared by value, so a stored 1 matches "1.0" and a stored True matches "1". A text
// must match exactly.
bool valueMatches(const DataValue& value, const std::string& expected) {
  if (value.isText) return value.text == expected;
  double v = 0;
  auto [end, ec] = std::from_chars(expected.data(), expected.data() + expected.size(), v);
  if (ec == std::errc() && end == expected.data() + expected.size()) return v == value.number;
  // Reached when expected is not a plain number: "True" matches a stored True, and "+5" matches a
  // value spelled the same way, since from_chars refuses the plus sign.
  return value.text == expected;
}

}  // namespace modra
