/*
 * Turns sheets of JSON values into the bytes of a spreadsheet package. encodeXlsx drops the sheets
 * without rows, makes the names of the others valid and unique, builds each XML part as one string
 * and hands the list to zipArchive. The parts refer to each other by position: sheet k is the file
 * sheetk.xml, the relationship rIdk and the sheetId k, so content types, workbook, relationships
 * and worksheets must all come from the same list in the same order. The style numbers that
 * sheetXml puts on cells are positions in the cellXfs list of styles().
 */
#include "app/model/xlsx.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/base/json_text.h"
#include "app/base/real_text.h"
#include "app/base/zip_writer.h"
#include "app/model/table_text.h"
#include "base/utf8.h"

namespace app {

void XlsxSheet::add(std::vector<Json> row, bool bold) {
  // Must run before the push: at this point the size is the index the new row is about to get.
  if (bold) boldRows.insert(rows.size());
  rows.push_back(std::move(row));
}

namespace xlsx {

namespace {

constexpr std::size_t kMaxSheetName = 31;
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Length in UTF-16 code units, as spreadsheet programs count.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t n = 1;
    // A byte that does not decode is stepped over by itself, so the loop also gets to the end of
    // malformed text.
    if (!base::decodeUtf8(text, i, &c, &n)) n = 1;
    // Characters from U+10000 on take a surrogate pair in UTF-16, so an emoji of four bytes counts
    // 2, while "ä" with its two bytes counts 1.
    units += c >= 0x10000 ? 2 : 1;
    i += n;
  }
  return units;
}

// The longest prefix of at most `units` UTF-16 code units that cuts no character.
std::string cutTo(std::string_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    std::size_t n = 1;
    if (!base::decodeUtf8(text, i, &c, &n)) n = 1;
    const std::size_t w = c >= 0x10000 ? 2 : 1;
    // With one unit left and a character of two, the result stays one unit short; the pair is not
    // split.
    if (used + w > units) break;
    used += w;
    i += n;
  }
  return std::string(text.substr(0, i));
}

// Spreadsheet programs refuse a sheet name that begins or ends with an
// apostrophe; such apostrophes go, with the white space they leave at the ends.
std::string withoutEndApostrophes(std::string name) {
  // One apostrophe goes per pass, and the trim runs again because its removal can bare white
  // space: "' 'a" becomes " 'a", then "'a", then "a". The result is empty when the name holds
  // nothing else.
  while (true) {
    std::string trimmed = trimText(name);
    if (!trimmed.empty() && trimmed.front() == '\'')
      trimmed.erase(0, 1);
    else if (!trimmed.empty() && trimmed.back() == '\'')
      trimmed.pop_back();
    else
      return trimmed;
    name = std::move(trimmed);
  }
}

// QString folds case beyond ASCII, so "Übersicht" and "übersicht" count as the same name.
bool sameName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Spreadsheet programs hold at most 32,767 characters (UTF-16 code units) in a
// cell and call a workbook with a longer text damaged; a longer text keeps its
// beginning and ends in an ellipsis, within the limit.
constexpr std::size_t kMaxCellText = 32767;
std::string withinCellLimit(std::string text) {
  if (utf16Length(text) <= kMaxCellText) return text;
  // One unit is kept back for the ellipsis, which takes three bytes in UTF-8 but a single UTF-16
  // unit.
  return cutTo(text, kMaxCellText - 1) + "\xE2\x80\xA6";
}

// The value goes in as it is, so free text must pass through escape first; the numbers and ids
// made here need none.
std::string attribute(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "=\"" + value + "\"";
}

// NaN and the infinities come out as words here, by way of numberText; what is left for plainText
// are arrays and objects.
std::string cellText(const Json& value) {
  if (value.isString()) return value.asString();
  if (value.isBool()) return value.asBool() ? "true" : "false";
  if (value.isNull()) return "";
  if (value.isNumber()) return numberText(value);
  return plainText(value);
}

// NaN and the infinities fail this test, and sheetXml then writes them as text cells.
bool finiteNumber(const Json& value) { return value.isInt() || (value.isReal() && std::isfinite(value.asNumber())); }

// The width a cell asks for: its longest line.
std::size_t cellLength(const Json& value) {
  const std::string text = value.isNumber() ? numberText(value) : cellText(value);
  std::size_t longest = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count down to what remains.
    // "ab\ncdefgh" gives the larger of 2 and 6.
    longest = std::max(longest, utf16Length(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return longest;
}

std::string lines(const std::vector<std::string>& tags) {
  std::string out = kDeclaration;
  for (std::size_t i = 0; i < tags.size(); ++i) out += (i > 0 ? "\n" : "") + tags[i];
  return out;
}

std::string contentTypes(std::size_t sheets) {
  const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::vector<std::string> t{
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">",
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ml + "sheet.main+xml\"/>",
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ml + "styles+xml\"/>"};
  // Each worksheet needs its own override, since the default for the xml extension only says plain
  // XML.
  for (std::size_t k = 1; k <= sheets; ++k)
    t.push_back("<Override PartName=\"/xl/worksheets/sheet" + std::to_string(k) + ".xml\" ContentType=\"" + ml +
                "worksheet+xml\"/>");
  t.push_back("</Types>");
  return lines(t);
}

// The way into the package: a reader finds the workbook part through this relationship.
std::string packageRelationships() {
  return lines({"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">",
                "<Relationship Id=\"rId1\" Type=\"" + std::string(kRelationships) +
                    "/officeDocument\" Target=\"xl/workbook.xml\"/>",
                "</Relationships>"});
}

std::string workbook(const std::vector<std::string>& names) {
  std::vector<std::string> t{"<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRelationships + "\">"};
  if (names.empty()) {
    t.push_back("<sheets/>");
  } else {
    t.push_back("<sheets>");
    // Ids count from 1 and the names from 0. The r:id written here has to equal the Id that
    // workbookRelationships gives the same sheet.
    for (std::size_t k = 1; k <= names.size(); ++k)
      t.push_back("<sheet" + attribute("name", escape(names[k - 1])) + attribute("sheetId", std::to_string(k)) +
                  attribute("r:id", "rId" + std::to_string(k)) + "/>");
    t.push_back("</sheets>");
  }
  t.push_back("</workbook>");
  return lines(t);
}

std::string workbookRelationships(std::size_t sheets) {
  std::vector<std::string> t{"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"};
  for (std::size_t k = 1; k <= sheets; ++k)
    t.push_back("<Relationship Id=\"rId" + std::to_string(k) + "\" Type=\"" + kRelationships +
                "/worksheet\" Target=\"worksheets/sheet" + std::to_string(k) + ".xml\"/>");
  // The styles take the id after the last sheet, which leaves rId1 to rIdn to the sheets: with two
  // sheets they are rId3.
  t.push_back("<Relationship Id=\"rId" + std::to_string(sheets + 1) + "\" Type=\"" + kRelationships +
              "/styles\" Target=\"styles.xml\"/>");
  t.push_back("</Relationships>");
  return lines(t);
}

// The order of the cellXfs entries is their number: 0 plain, 1 bold, 2 two decimals, 3 bold with
// two decimals. sheetXml writes these numbers into its cells, so a new style belongs at the end,
// and the count attribute has to grow with it.
std::string styles() {
  return lines({
      "<styleSheet xmlns=\"" + std::string(kMain) + "\">",
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>",
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>",
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>",
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>",
      "<cellXfs count=\"4\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
      "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"4\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyNumberFormat=\"1\"/>"
      "</cellXfs>",
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>",
      "</styleSheet>",
  });
}

}  // namespace

// Goes through the text one character at a time and copies the bytes of accepted ones unchanged.
// The apostrophe stays as it is, because attributes are written between double quotes here.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t n = 0;
    if (!base::decodeUtf8(text, i, &c, &n)) {
      // Not UTF-8 (an encoded surrogate among others): no XML text can hold it.
      i += 1;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // This break leaves the switch and not the loop, so the step by n below still passes over
        // the dropped character.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) break;
        out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

// Names are handled in order and compared with those already accepted, so the first of several
// equal names keeps its form and later ones get a number. Trimming comes before the test for an
// empty name, because a name such as "[]" only turns empty through it.
std::vector<std::string> sheetNames(const std::vector<std::string>& names) {
  std::vector<std::string> accepted;
  for (const auto& given : names) {
    std::string name = given;
    // Replacing single bytes cannot damage UTF-8, as the bytes of a multi-byte character are never
    // ASCII.
    for (char& c : name)
      if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) c = ' ';
    name = withoutEndApostrophes(name);
    if (name.empty()) name = "Sheet";
    // The cut can leave a blank or an apostrophe at the new end, hence the second trim. It cannot
    // empty the name, whose first character is neither.
    if (utf16Length(name) > kMaxSheetName) name = withoutEndApostrophes(cutTo(name, kMaxSheetName));
    const auto taken = [&](const std::string& candidate) {
      return std::any_of(accepted.begin(), accepted.end(), [&](const auto& a) { return sameName(a, candidate); });
    };
    if (taken(name)) {
      for (int c = 2;; ++c) {
        const std::string suffix = " " + std::to_string(c);
        std::string base = name;
        // Each number cuts the full name anew, making room for its suffix: 31 letters keep 29
        // before " 2" and 28 before " 10". The suffix is ASCII, so its bytes equal its UTF-16
        // units.
        if (utf16Length(base) + suffix.size() > kMaxSheetName) base = cutTo(base, kMaxSheetName - suffix.size());
        if (!taken(base + suffix)) {
          name = base + suffix;
          break;
        }
      }
    }
    accepted.push_back(name);
  }
  return accepted;
}

std::string numberText(const Json& value) {
  if (value.isInt()) return std::to_string(value.asInt());
  const double v = value.asNumber();
  // Whole reals lose their ".0", so 2.0 gives "2". Below 1e15 the cast to long long is exact; from
  // there on realText writes the number.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return realText(v);
}

std::string columnLetters(std::size_t column) {
  std::string out;
  while (column > 0) {
    // There is no digit for zero, so 1 is taken off before each division: 28 gives 27 % 26 = 1,
    // "B", then 27 / 26 = 1 gives "A", together "AB". Column 0 gives an empty text.
    const std::size_t d = (column - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + d));
    column = (column - 1) / 26;
  }
  return out;
}

// Runs over the rows twice, because the col elements must stand before sheetData and need the
// longest text of the whole column.
std::string sheetXml(const XlsxSheet& sheet) {
  // Widths: the longest cell text per column. Columns are listed in ascending
  // order, which spreadsheet programs require of the col elements.
  std::map<std::size_t, std::size_t> widths;
  for (const auto& row : sheet.rows)
    for (std::size_t j = 0; j < row.size(); ++j) {
      const std::size_t length = cellLength(row[j]);
      // No map entry is made for an empty cell, so a column of nothing else gets no col element.
      if (length == 0) continue;
      auto& w = widths[j];
      w = std::max(w, length);
    }
  std::string out = kDeclaration;
  out += "<worksheet xmlns=\"" + std::string(kMain) + "\">";
  if (!widths.empty()) {
    out += "<cols>";
    for (const auto& [j, length] : widths) {
      const std::string col = std::to_string(j + 1);
      // Two characters are added, then the bounds apply: length 1 gives 6, 11 gives 13 and 70
      // gives 60.
      const std::size_t width = std::clamp<std::size_t>(length + 2, 6, 60);
      out += "<col min=\"" + col + "\" max=\"" + col + "\" width=\"" + std::to_string(width) + "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
  }
  out += "<sheetData>";
  for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    const bool bold = sheet.boldRows.count(i) > 0;
    const std::string rowStyle = bold ? " s=\"1\"" : "";
    out += "<row r=\"" + r + "\"" + rowStyle + ">";
    const auto& row = sheet.rows[i];
    for (std::size_t j = 0; j < row.size(); ++j) {
      const Json& v = row[j];
      // A skipped cell leaves a gap that does no harm, since every written cell carries its own
      // reference.
      if (v.isNull() || (v.isString() && v.asString().empty())) continue;
      const std::string ref = columnLetters(j + 1) + r;
      if (finiteNumber(v)) {
        const std::string text = numberText(v);
        // The written text decides, not the JSON type: 2.5 gets the two-decimal style, while 2.0,
        // written as "2", keeps the style of its row.
        const std::string style = text.find('.') != std::string::npos ? (bold ? " s=\"3\"" : " s=\"2\"") : rowStyle;
        out += "<c r=\"" + ref + "\"" + style + "><v>" + text + "</v></c>";
      } else {
        // The limit comes before the escaping: the other way round "&" would count as five
        // characters, and a cut could fall inside "&amp;".
        out += "<c r=\"" + ref + "\"" + rowStyle + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
               escape(withinCellLimit(cellText(v))) + "</t></is></c>";
      }
    }
    out += "</row>";
  }
  out += "</sheetData></worksheet>";
  return out;
}

}  // namespace xlsx

std::string encodeXlsx(const std::vector<XlsxSheet>& sheets, const WallClock& clock) {
  // Points into the caller's sheets, so nothing is copied; names and files below share the
  // positions of this list.
  std::vector<const XlsxSheet*> kept;
  for (const auto& s : sheets)
    if (!s.rows.empty()) kept.push_back(&s);
  std::vector<std::string> given;
  for (const auto* s : kept) given.push_back(s->name);
  const auto names = xlsx::sheetNames(given);

  std::vector<ZipEntry> entries{
      {"[Content_Types].xml", xlsx::contentTypes(kept.size())},
      {"_rels/.rels", xlsx::packageRelationships()},
      {"xl/workbook.xml", xlsx::workbook(names)},
      {"xl/_rels/workbook.xml.rels", xlsx::workbookRelationships(kept.size())},
      {"xl/styles.xml", xlsx::styles()},
  };
  for (std::size_t k = 0; k < kept.size(); ++k)
    entries.push_back({"xl/worksheets/sheet" + std::to_string(k + 1) + ".xml", xlsx::sheetXml(*kept[k])});
  // An empty clock function is false, which selects the real time.
  return zipArchive(entries, clock ? clock() : std::time(nullptr));
}

}  // namespace app
