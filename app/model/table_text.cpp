#include "app/model/table_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf8.h"

namespace app {

namespace {

bool isSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

// The code point at pos, with its length; a byte that starts no well-formed
// sequence stands for itself (never white space).
char32_t codeAt(std::string_view s, std::size_t pos, std::size_t* length) {
  char32_t c = 0;
  if (base::decodeUtf8(s, pos, &c, length)) return c;
  *length = 1;
  return 0xFFFD;
}

// Is the double quote at `start` the opening quote of a quoted cell? Its
// closing quote must be followed by nothing but blanks before the separator,
// the line end or the end of the text.
bool quotedCell(std::string_view text, std::size_t start, char separator) {
  std::size_t i = start + 1;
  while (true) {
    if (i >= text.size()) return false;
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        i += 2;
        continue;
      }
      break;
    }
    ++i;
  }
  ++i;  // after the closing quote
  while (i < text.size() && text[i] == ' ') ++i;
  return i >= text.size() || text[i] == separator || text[i] == '\n';
}

char chooseSeparator(std::string_view text) {
  if (text.find('\t') != std::string_view::npos) return '\t';
  const auto semicolons = std::count(text.begin(), text.end(), ';');
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (semicolons > 0 && semicolons >= commas) return ';';
  if (commas > 0) return ',';
  return '\t';
}

// A carriage return ends a line for a spreadsheet and for parseTable alike, so
// it is quoted like a line feed.
std::string quote(const std::string& cell) {
  if (cell.find_first_of("\t\n\r\"") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional "-", one to three digits, then one or more groups of the mark and
// three digits, as a whole.
bool groupedThousands(const std::string& text, char mark) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  std::size_t lead = 0;
  while (i < text.size() && isDigit(text[i]) && lead < 4) ++i, ++lead;
  if (lead < 1 || lead > 3) return false;
  std::size_t groups = 0;
  while (i < text.size()) {
    if (text[i] != mark || i + 4 > text.size()) return false;
    for (std::size_t k = 1; k <= 3; ++k)
      if (!isDigit(text[i + k])) return false;
    i += 4;
    ++groups;
  }
  return groups > 0;
}

// An optional sign, digits with an optional fraction (or a fraction alone), an
// optional exponent, as a whole.
bool decimalText(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

void removeAll(std::string& text, char c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }
void replaceAll(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

// Lower case of the letters that normalize keeps; others may stay as they are,
// since they are dropped anyway.
char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1 capitals
  if (c == 0x1E9E) return 0xDF;                              // capital sharp s
  if (c == 0x212A) return 'k';                               // Kelvin sign
  if (c == 0x0130) return 'i';                               // capital I with dot
  return c;
}

}  // namespace

std::string trimText(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = 0;
    if (!isSpace(codeAt(text, begin, &n))) break;
    begin += n;
  }
  std::size_t end = begin;  // the end of the last non-space code point
  for (std::size_t i = begin; i < text.size();) {
    std::size_t n = 0;
    const char32_t c = codeAt(text, i, &n);
    i += n;
    if (!isSpace(c)) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string collapseSpace(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    const char32_t c = codeAt(text, i, &n);
    if (isSpace(c)) {
      blank = true;
    } else {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

Table parseTable(std::string_view input) {
  std::string text;
  text.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r') {
      text += '\n';
      if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
    } else {
      text += input[i];
    }
  }
  const char separator = chooseSeparator(text);

  Table table;
  TableRow row;
  std::string cell;
  bool inQuotes = false;
  bool quoteAllowed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == '"' && quoteAllowed && quotedCell(text, i, separator)) {
      inQuotes = true;
      quoteAllowed = false;
    } else if (c == separator || c == '\n') {
      row.push_back(trimText(cell));
      cell.clear();
      quoteAllowed = true;
      if (c == '\n') {
        table.push_back(std::move(row));
        row.clear();
      }
    } else {
      cell += c;
      if (c != ' ') quoteAllowed = false;
    }
  }
  if (!cell.empty() || !row.empty()) {
    row.push_back(trimText(cell));
    table.push_back(std::move(row));
  }
  const auto blank = [](const TableRow& r) {
    return std::all_of(r.begin(), r.end(), [](const std::string& c) { return c.empty(); });
  };
  while (!table.empty() && blank(table.back())) table.pop_back();
  std::size_t width = 0;
  for (const auto& r : table) width = std::max(width, r.size());
  for (auto& r : table) r.resize(width);
  return table;
}

std::optional<Json> parseNumber(std::string_view input, bool decimalComma) {
  const std::string trimmed = trimText(input);
  std::string text;
  for (std::size_t i = 0; i < trimmed.size();) {
    std::size_t n = 0;
    const char32_t c = codeAt(trimmed, i, &n);
    if (!isSpace(c)) text.append(trimmed, i, n);
    i += n;
  }
  // One unit at the end.
  static const std::string euro = "\u20AC";
  if (!text.empty() && text.back() == '%') {
    text.pop_back();
  } else if (text.size() >= euro.size() && text.compare(text.size() - euro.size(), euro.size(), euro) == 0) {
    text.resize(text.size() - euro.size());
  } else {
    std::size_t end = text.size();
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    while (end > 0 && letter(text[end - 1])) --end;
    text.resize(end);
  }
  if (text.empty()) return std::nullopt;
  // The minus sign U+2212 as "-" (copied into a new text: GCC 12 warns falsely
  // about replacing in place).
  if (text.find("\u2212") != std::string::npos) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, "\u2212") == 0) {
        plain += '-';
        i += 2;
      } else {
        plain += text[i];
      }
    }
    text = std::move(plain);
  }

  const bool hasComma = text.find(',') != std::string::npos;
  const bool hasPoint = text.find('.') != std::string::npos;
  if (hasComma && !hasPoint) {
    if (!decimalComma && groupedThousands(text, ','))
      removeAll(text, ',');
    else
      replaceAll(text, ',', '.');
  } else if (hasPoint && !hasComma) {
    if (decimalComma && groupedThousands(text, '.')) removeAll(text, '.');
  } else if (hasComma && hasPoint) {
    if (text.rfind(',') > text.rfind('.')) {
      removeAll(text, '.');
      replaceAll(text, ',', '.');
    } else {
      removeAll(text, ',');
    }
  }

  if (!decimalText(text)) return std::nullopt;
  double value = 0;
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  const auto res = std::from_chars(begin, text.data() + text.size(), value);
  if (res.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  if (text.find('.') == std::string::npos && value == std::floor(value) && std::fabs(value) < 9.2e18)
    return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

std::string normalize(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    const char32_t c = lower(codeAt(text, i, &n));
    i += n;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case U'ä':
      case U'á':
      case U'à':
      case U'â': out += 'a'; break;
      case U'ö':
      case U'ó':
      case U'ò':
      case U'ô': out += 'o'; break;
      case U'ü':
      case U'ú':
      case U'û': out += 'u'; break;
      case U'é':
      case U'è':
      case U'ê': out += 'e'; break;
      case U'í':
      case U'î': out += 'i'; break;
      case U'ñ': out += 'n'; break;
      case U'ç': out += 'c'; break;
      case U'ß': out += "ss"; break;
      default: break;
    }
  }
  return out;
}

std::string tableText(const Table& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (j > 0) out += '\t';
      out += quote(row[j]);
    }
    out += '\n';
  }
  return out.empty() ? "\n" : out;
}

}  // namespace app
