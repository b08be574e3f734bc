#include "carvantaCore/convert/legacyReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "base/utf8.h"
#include "carvantaCore/convert/convertErrors.h"
#include "carvantaCore/convert/legacyText.h"

namespace carvantaCore::convertX {

using base::Json;
using Kind = ConvertError::Kind;

bool isSectionName(std::string_view name) {
  if (name == "OPTIONS" || name == "EEE") return true;
  return std::find(TABLES.begin(), TABLES.end(), name) != TABLES.end() ||
         std::find(MATRICES.begin(), MATRICES.end(), name) != MATRICES.end();
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [+-]? (digits (. digits?)? | . digits) ([eE] [+-]? digits)? as a double.
// None for any other text (inf, nan and digit groups among them) and for a value
// too large for a double (JSON has no infinity); a value too small is 0.
std::optional<double> readReal(std::string_view s) {
  std::size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t mantissa = i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    const std::size_t digits = i;
    while (i < s.size() && isDigit(s[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == digits) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  std::string_view body = s.substr(mantissa);
  double d = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small: the position of the first significant digit tells which.
    long magnitude = exponent;
    std::size_t k = mantissa;
    long before = 0;
    bool seenPoint = false, found = false;
    for (; k < mantissaEnd; ++k) {
      if (s[k] == '.') {
        seenPoint = true;
        continue;
      }
      if (s[k] != '0') {
        found = true;
        break;
      }
      if (seenPoint) --before;
    }
    if (found && !seenPoint) {
      long intLen = 0;
      for (std::size_t m = k; m < mantissaEnd && s[m] != '.'; ++m) ++intLen;
      magnitude += intLen - 1;
    } else {
      magnitude += before - 1;
    }
    if (magnitude > 0) return std::nullopt;
    d = 0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -d : d;
}

// 2^63: the integers below it (and down to -2^63) fit an int64.
constexpr double kInt64Bound = 9223372036854775808.0;

// The lines of a text, split at every line break the old program knew.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  auto cut = [&](std::size_t end, std::size_t next) {
    lines.push_back(text.substr(start, end - start));
    start = i = next;
  };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      cut(i, i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1);
    } else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E) {
      cut(i, i + 1);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      cut(i, i + 2);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      cut(i, i + 3);
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string_view beforeTab(std::string_view s) { return s.substr(0, s.find('\t')); }

// The first field of a line, trimmed, when the line is a section header.
std::optional<std::string_view> sectionOf(std::string_view line) {
  std::string_view field = trim(beforeTab(trim(line)));
  if (isCapitals(field) && isSectionName(field)) return field;
  return std::nullopt;
}

bool isTableName(std::string_view s) { return std::find(TABLES.begin(), TABLES.end(), s) != TABLES.end(); }

// The fields of a row line before they are padded and checked against the columns.
std::vector<std::string_view> rowFields(std::string_view line, std::size_t nrOfColumns) {
  std::vector<std::string_view> fields = splitTabs(trimRight(line));
  for (auto& f : fields) f = trim(f);
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  const bool quotes =
      std::any_of(fields.begin(), fields.end(), [](std::string_view f) { return !f.empty() && f[0] == '"'; });
  if (quotes) {
    std::erase_if(fields, [](std::string_view f) { return f.empty(); });
  } else if (fields.size() > nrOfColumns) {
    // Empty fields from the sixth place on are dropped, the first ones first, until
    // the row fits; removing one leaves the places of those before it unchanged.
    std::size_t excess = fields.size() - nrOfColumns;
    std::vector<std::string_view> kept;
    kept.reserve(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (k >= 5 && excess > 0 && fields[k].empty()) {
        --excess;
        continue;
      }
      kept.push_back(fields[k]);
    }
    fields.swap(kept);
  }
  return fields;
}

// What the rows of the tables may take, in estimated bytes: a cell costs its
// column name (each row holds a copy) and about this much besides, to make and
// to keep. A short row is filled up with empty cells, so a header of many columns
// over many blank lines would make a few kilobytes of text into gigabytes of rows
// (or into minutes of filling up cells of a repeated column name). The tables of
// a file may take at most kTableBytesPerTextByte times its length, and never less
// than kMinTableBytes. Rows that hold their values stay far below that: even a row
// of three short values under twelve long column names takes about 110 times its
// line.
constexpr std::size_t kCellBytes = 64;
constexpr std::size_t kTableBytesPerTextByte = 128;
constexpr std::size_t kMinTableBytes = std::size_t{64} << 20;

class Parser {
 public:
  Parser(std::string_view text, std::string_view name)
      : name_(name),
        lines_(splitLines(text)),
        textBytes_(text.size()),
        tableBytesLeft_(std::max(kMinTableBytes, kTableBytesPerTextByte * text.size())) {}

  Json run() {
    if (lines_.empty()) throw SkipFile(std::string(name_) + ": empty file");
    std::vector<std::string_view> words = splitWords(beforeTab(lines_[0]));
    if (words.empty()) fail(Kind::Structure, std::string(name_) + ": line 1 holds no file type");
    Json data = Json::object();
    data["type"] = std::string(words[0]);
    data["version"] = words.size() > 1 ? std::string(words[1]) : std::string();
    std::string description;
    if (lines_.size() > 1) {
      std::string_view second = trim(lines_[1]);
      if (!second.empty() && !isCapitals(second)) description = std::string(trim(beforeTab(second)));
    }
    data["description"] = description;
    Json options = Json::object(), tables = Json::object(), matrices = Json::object();

    std::string_view section;
    std::size_t i = 1;
    while (i < lines_.size()) {
      if (auto header = sectionOf(lines_[i])) {
        section = *header;
        ++i;
        if (isTableName(section)) {
          tables[std::string(section)] = readTable(section, i);
        } else if (section != "OPTIONS" && section != "EEE") {
          matrices[std::string(section)] = readMatrix(i);
        }
        continue;
      }
      if (section == "OPTIONS" && lines_[i].find('\t') != std::string_view::npos) addOption(options, lines_[i]);
      ++i;
    }
    data["options"] = std::move(options);
    data["tables"] = std::move(tables);
    data["matrices"] = std::move(matrices);
    return data;
  }

 private:
  std::string label(std::string_view table) const { return std::string(name_) + " " + std::string(table); }

  // The rows of a table whose header line came just before line i; i ends after its rows.
  Json readTable(std::string_view table, std::size_t& i) {
    while (i < lines_.size() && trim(lines_[i]) == table) ++i;
    if (i >= lines_.size()) fail(Kind::Structure, label(table) + ": the row count is missing");
    const std::string_view countText = trim(beforeTab(lines_[i]));
    ++i;
    // The rows start after the column header line.
    const std::optional<double> count = readReal(countText);
    if (!count)
      fail(Kind::Value, label(table) + ": the row count '" + std::string(countText) + "' is not a number (" +
                            rowsFound(i + 1, lines_.size()) + ")");
    if (i >= lines_.size()) fail(Kind::Structure, label(table) + ": the column header line is missing");
    const std::vector<std::string> columns = headerTokens(lines_[i]);
    ++i;
    const std::size_t rowCount = checkedCount(table, countText, std::trunc(*count), i);

    // A column name that occurs twice is one key, at its first place, holding the
    // value of its last column: each column's place among the keys, found once.
    std::vector<std::string> keys;
    std::vector<std::size_t> placeOf;
    std::unordered_map<std::string_view, std::size_t> places;
    std::size_t rowBytes = 0;
    for (const std::string& name : columns) {
      auto [it, added] = places.try_emplace(name, keys.size());
      if (added) keys.push_back(name);
      placeOf.push_back(it->second);
      // Every column is read and filled up, a repeated one too.
      rowBytes += name.size() + kCellBytes;
    }
    chargeRows(table, rowCount, columns.size(), rowBytes);
    Json rows = Json::array();
    const std::string where = label(table) + " row ";
    for (std::size_t k = 0; k < rowCount; ++k) {
      std::vector<Json> cells = rowTokens(lines_[i + k], columns.size(), where + std::to_string(k + 1));
      std::vector<Json> values(keys.size());
      for (std::size_t c = 0; c < columns.size(); ++c) values[placeOf[c]] = std::move(cells[c]);
      Json row = Json::object();
      auto& members = row.get_ref<Json::object_t&>();
      members.reserve(keys.size());
      for (std::size_t p = 0; p < keys.size(); ++p) members.emplace_back(keys[p], std::move(values[p]));
      rows.push_back(std::move(row));
    }
    i += rowCount;
    return rows;
  }

  // The number of lines from `first` that can be rows: those before the next
  // section header or the end of the text, counted up to `limit`.
  std::size_t linesOfRows(std::size_t first, double limit) const {
    std::size_t found = 0;
    while (first + found < lines_.size() && static_cast<double>(found) < limit && !sectionOf(lines_[first + found]))
      ++found;
    return found;
  }
  std::string rowsFound(std::size_t first, double limit) const {
    const std::size_t found = first <= lines_.size() ? linesOfRows(first, limit) : 0;
    return std::to_string(found) + (found == 1 ? " row found" : " rows found");
  }

  // The announced number of rows, checked against the lines that can be rows
  // before anything is read or reserved for them.
  std::size_t checkedCount(std::string_view table, std::string_view text, double count, std::size_t first) const {
    if (count < 0)
      fail(Kind::Structure, label(table) + ": the row count " + std::string(text) + " is negative (" +
                                rowsFound(first, static_cast<double>(lines_.size())) + ")");
    const std::size_t found = linesOfRows(first, count);
    if (static_cast<double>(found) < count)
      fail(Kind::Structure, label(table) + ": " + std::string(text) + " rows announced, " + rowsFound(first, count));
    return found;
  }

  // Takes the estimated bytes of a table's rows from what the file's tables may
  // take, before any row is made.
  void chargeRows(std::string_view table, std::size_t rowCount, std::size_t columns, std::size_t rowBytes) {
    if (rowBytes > 0 && rowCount > tableBytesLeft_ / rowBytes)
      fail(Kind::Structure, label(table) + ": " + std::to_string(rowCount) + " rows of " + std::to_string(columns) +
                                " columns are out of all proportion to a file of " + std::to_string(textBytes_) +
                                " bytes");
    tableBytesLeft_ -= rowCount * rowBytes;
  }

  // The rows of a matrix whose header line came just before line i; i ends at the line that ended it.
  Json readMatrix(std::size_t& i) {
    Json rows = Json::array();
    while (i < lines_.size()) {
      std::string_view content = trim(lines_[i]);
      if (content.empty() || isCapitals(content)) break;
      Json row = Json::array();
      for (std::string_view field : splitTabs(lines_[i]))
        if (!trim(field).empty()) row.push_back(value(field));
      rows.push_back(std::move(row));
      ++i;
    }
    return rows;
  }

  static void addOption(Json& options, std::string_view line) {
    std::vector<std::string_view> fields = splitTabs(line);
    std::string_view name = trim(fields[0]);
    if (name.empty()) return;
    std::string text;
    for (std::size_t k = 1; k < fields.size(); ++k) {
      std::string_view f = trim(fields[k]);
      if (f.empty()) continue;
      if (!text.empty()) text += ' ';
      text += f;
    }
    Json& list = options[std::string(name)];
    if (list.is_null()) list = Json::array();
    list.push_back(std::move(text));
  }

  std::string_view name_;
  std::vector<std::string_view> lines_;
  std::size_t textBytes_;
  std::size_t tableBytesLeft_;
};

}  // namespace

Json value(std::string_view token) {
  std::string_view t = trim(token);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return std::string(trim(t.substr(1, t.size() - 2)));
  if (t == "M") return "M";
  std::string dotted(t);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  std::optional<double> d = readReal(dotted);
  if (!d) return std::string(t);
  if (t.find('.') == std::string_view::npos && std::trunc(*d) == *d && *d >= -kInt64Bound && *d < kInt64Bound)
    return static_cast<std::int64_t>(*d);
  return *d;
}

std::vector<std::string> headerTokens(std::string_view line) {
  std::vector<std::string> names;
  auto add = [&](std::string_view piece) {
    piece = trim(piece);
    if (piece.empty()) return;
    std::size_t hashes = piece.find_first_not_of('#');
    names.emplace_back(hashes == std::string_view::npos ? std::string_view() : piece.substr(hashes));
  };
  for (std::string_view field : splitTabs(line)) {
    field = trim(field);
    // A run of two or more blanks ends a piece; a single blank belongs to it ("Start TW").
    std::size_t start = 0;
    for (std::size_t run = field.find("  "); run != std::string_view::npos; run = field.find("  ", start)) {
      add(field.substr(start, run - start));
      start = field.find_first_not_of(' ', run);
      if (start == std::string_view::npos) start = field.size();
    }
    add(field.substr(start));
  }
  return names;
}

std::vector<Json> rowTokens(std::string_view line, std::size_t nrOfColumns, std::string_view where) {
  std::vector<std::string_view> fields = rowFields(line, nrOfColumns);
  if (fields.size() > nrOfColumns)
    fail(Kind::Value, std::string(where) + ": " + std::to_string(fields.size()) + " values, " +
                          std::to_string(nrOfColumns) + " columns expected");
  std::vector<Json> cells;
  cells.reserve(nrOfColumns);
  for (std::string_view f : fields) cells.push_back(value(f));
  while (cells.size() < nrOfColumns) cells.emplace_back(std::string());
  return cells;
}

Json parse(std::string_view text, std::string_view name) {
  if (text.empty()) throw SkipFile(std::string(name) + ": empty file");
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    fail(Kind::Value, std::string(name) + ": unknown encoding - NUL character at byte " + std::to_string(nul) +
                          " (UTF-16 or a binary file?)");
  return Parser(text, name).run();
}

namespace {

std::string bareName(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  return name;
}

bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c = 0;
    std::size_t n = 0;
    if (!base::decodeUtf8(s, i, &c, &n)) return false;
    i += n;
  }
  return true;
}

std::string latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) base::appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace

Json read(const std::filesystem::path& path) {
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  std::ostringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in.is_open() || in.bad()) fail(Kind::File, "cannot read " + path.string());
  std::string text = std::move(buffer).str();
  if (!isUtf8(text)) text = latin1ToUtf8(text);
  return parse(text, bareName(path.string()));
}

Json option(const Json& data, std::string_view name, const Json& fallback) {
  const Json& options = data.at("options");
  auto it = options.find(std::string(name));
  if (it == options.end() || it->empty()) return fallback;
  return it->front();
}

bool isTrue(const Json& v) {
  const std::string t = lowerAscii(trim(textForm(v)));
  return t == "true" || t == "y" || t == "yes" || t == "j" || t == "1";
}

Json number(const Json& v) {
  if (v.is_null()) return nullptr;
  if (v.is_number_integer()) return v;
  return value(textForm(v));
}

}  // namespace carvantaCore::convertX
