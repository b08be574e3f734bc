/*
 * Keeps one worksheet as an XML tree and reads and writes rectangles of cells in it. Both
 * constructors end in index(), which fills rows_ with the row nodes by number, gives rows and
 * cells their missing references and sorts them where needed. read() and write() walk the rows
 * from left to right and depend on that order, which rowNode() and write() keep when they insert
 * nodes. Overwriting a formula leaves notes in the object, and xml() uses them to tidy up
 * dependent cells before it produces the text.
 */
#include "pyModra/xlsx/sheetCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/text.h"
#include "pyModra/xlsx/XlsxError.h"
#include "pyModra/xlsx/xmlPart.h"

namespace pyModra::xlsx {

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Compares the name without its namespace prefix, so files that write <x:row> and files that write
// <row> are handled alike.
bool isElement(const pugi::xml_node& n, std::string_view local) {
  return n.type() == pugi::node_element && localName(n.name()) == local;
}

// Gives a null node at the end, which stops the loops that step through cells with it.
pugi::xml_node nextNamed(pugi::xml_node n, std::string_view local) {
  for (n = n.next_sibling(); n; n = n.next_sibling()) {
    if (isElement(n, local)) return n;
  }
  return {};
}

// Relies on the r attribute that index() makes sure each cell has; without one the result would be
// 0.
int columnOf(pugi::xml_node cell) {
  std::size_t letters = 0;
  return columnNumber(cell.attribute("r").value(), &letters);
}

// The text of a string item (<si> or <is>): its own <t> and the <t> of its rich
// runs joined; phonetic runs (<rPh>) are no part of the text.
std::string itemText(const pugi::xml_node& item) {
  std::string out;
  for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
    if (isElement(n, "t")) {
      out += n.text().get();
    } else if (isElement(n, "r")) {
      const pugi::xml_node t = childNamed(n, "t");
      if (t) out += t.text().get();
    }
  }
  return decodeXstring(out);
}

std::string numberText(double d) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 stays "0.1". It adds no terminating zero, hence the end pointer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, result.ptr);
}

// The node after which new elements of the worksheet's head go (sheetData follows them).
pugi::xml_node lastHeadElement(const pugi::xml_node& root) {
  pugi::xml_node last;
  for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view local = localName(n.name());
    if (local == "sheetPr" || local == "dimension" || local == "sheetViews" || local == "sheetFormatPr" ||
        local == "cols") {
      last = n;
    }
  }
  return last;
}

// Expects n to be the last child already, so nothing needs moving when there is no extLst. The
// format wants extLst to stay last.
void insertBeforeExtension(pugi::xml_node parent, pugi::xml_node n) {
  const pugi::xml_node ext = childNamed(parent, "extLst");
  if (ext) parent.insert_move_before(n, ext);
}

}  // namespace

// Takes over the document, which must not be null. XlsxError leaves the constructor when index()
// cannot accept the content.
SheetCells::SheetCells(std::string sheetName, std::unique_ptr<pugi::xml_document> doc)
    : sheetName_(std::move(sheetName)), doc_(std::move(doc)) {
  index();
}

SheetCells::SheetCells(std::string sheetName)
    : sheetName_(std::move(sheetName)), doc_(std::make_unique<pugi::xml_document>()) {
  pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc_->append_child("worksheet");
  root.append_attribute("xmlns") = kMainNs;
  root.append_attribute("xmlns:r") = kRelationshipsNs;
  root.append_child("sheetData");
  // Also needed for the empty sheet, since it sets prefix_ and sheetData_, which later writes use.
  index();
}

// Brings the tree into the form the other methods expect: a sheetData element, an r attribute on
// rows and cells, and ascending order. It changes the document itself, not just the lookup table.
void SheetCells::index() {
  pugi::xml_node root = doc_->document_element();
  if (localName(root.name()) != "worksheet") {
    throw XlsxError("the sheet <" + sheetName_ + "> is no worksheet of cells");
  }
  prefix_ = prefixOf(root);
  sheetData_ = childNamed(root, "sheetData");
  // A worksheet without sheetData gets an empty one after the head elements, or as first child
  // when there are none, because the format fixes the order of these elements.
  if (!sheetData_) {
    const pugi::xml_node after = lastHeadElement(root);
    const std::string name = prefix_ + "sheetData";
    sheetData_ = after ? root.insert_child_after(name.c_str(), after) : root.prepend_child(name.c_str());
  }
  int previousRow = 0;
  bool rowsInOrder = true;
  for (pugi::xml_node row = sheetData_.first_child(); row; row = row.next_sibling()) {
    if (!isElement(row, "row")) continue;
    // A row without a number follows the one before it: after row 5 it becomes row 6, and at the
    // start it becomes row 1.
    int number = previousRow + 1;
    pugi::xml_attribute r = row.attribute("r");
    if (r) {
      number = r.as_int(0);
      if (number < 1 || number > kMaxRows) {
        throw XlsxError("the sheet <" + sheetName_ + "> has a row numbered <" + r.value() + ">");
      }
    } else {
      row.append_attribute("r") = number;
    }
    if (number <= previousRow) rowsInOrder = false;
    previousRow = number;
    rows_.emplace(number, row);

    int previousCol = 0;
    bool cellsInOrder = true;
    std::vector<std::pair<int, pugi::xml_node>> cells;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (!isElement(cell, "c")) continue;
      // Unnamed cells count on in the same way: one that follows C3 is taken as column 4 and named
      // D3.
      int col = previousCol + 1;
      int refRow = 0;
      pugi::xml_attribute ref = cell.attribute("r");
      if (ref) {
        if (!parseCellRef(ref.value(), &refRow, &col)) {
          throw XlsxError("the sheet <" + sheetName_ + "> has a cell named <" + ref.value() + ">");
        }
      } else if (col > kMaxColumns) {
        throw XlsxError("the sheet <" + sheetName_ + "> has a row with more than " + std::to_string(kMaxColumns) +
                        " cells");
      }
      // A cell belongs to the row it stands in.
      if (!ref) {
        cell.append_attribute("r") = cellName(number, col).c_str();
      } else if (refRow != number) {
        // The column of the reference is kept and only the row corrected: a cell named B7 inside
        // row 3 becomes B3.
        ref.set_value(cellName(number, col).c_str());
      }
      if (col <= previousCol) cellsInOrder = false;
      previousCol = col;
      cells.emplace_back(col, cell);
    }
    if (!cellsInOrder) {
      // Moving waits until the loop over the row is done, as it would upset the sibling walk. The
      // cells are appended in sorted order, which puts them behind extLst, so that element is
      // moved to the end afterwards.
      std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& [col, cell] : cells) row.append_move(cell);
      const pugi::xml_node ext = childNamed(row, "extLst");
      if (ext) row.append_move(ext);
    }
  }
  if (!rowsInOrder) {
    // rows_ runs by ascending number, so appending its nodes one after another sorts them in the
    // document.
    for (auto& [number, row] : rows_) sheetData_.append_move(row);
  }
}

// Returns the values row by row, range.cells() in all. Positions without a cell, or with an empty
// number cell, keep the default Json value. Content that cannot be interpreted, and cells holding
// an error value, end the whole read with XlsxError.
std::vector<base::Json> SheetCells::read(const CellRange& range, const std::vector<std::string>& sharedStrings) const {
  std::vector<base::Json> values(static_cast<std::size_t>(range.cells()));
  const auto cols = static_cast<std::size_t>(range.cols);
  for (auto it = rows_.lower_bound(range.firstRow); it != rows_.end() && it->first <= range.lastRow(); ++it) {
    // For the range B2:D5 with 3 columns, cell C4 lands at (4 - 2) * 3 + (3 - 2) = 7.
    const std::size_t rowOffset = static_cast<std::size_t>(it->first - range.firstRow) * cols;
    for (pugi::xml_node cell = childNamed(it->second, "c"); cell; cell = nextNamed(cell, "c")) {
      const int col = columnOf(cell);
      // Leaving early is right only because the cells of a row are in ascending order.
      if (col > range.lastCol()) break;
      if (col < range.firstCol) continue;
      base::Json& out = values[rowOffset + static_cast<std::size_t>(col - range.firstCol)];
      // A lambda, so that the text is built only when an error is raised and not for each cell.
      const auto where = [&] { return "the cell <" + sheetName_ + "!" + cellName(it->first, col) + ">"; };
      const std::string_view type = cell.attribute("t").value();
      const pugi::xml_node v = childNamed(cell, "v");
      const std::string_view text = v ? std::string_view(v.text().get()) : std::string_view();
      if (type == "s") {
        std::size_t index = 0;
        const std::string_view digits = base::trim(text);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The whole text must be used up, so "12x" is refused instead of being read as 12.
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || digits.empty()) {
          throw XlsxError(where() + " names the shared string <" + std::string(text) + ">");
        }
        if (index >= sharedStrings.size()) {
          throw XlsxError(where() + " names the shared string " + std::to_string(index) + ", but the workbook has " +
                          std::to_string(sharedStrings.size()));
        }
        out = sharedStrings[index];
      } else if (type == "str" || type == "d") {
        // Type "d" holds an ISO 8601 date, which is handed on as text and not converted.
        out = decodeXstring(text);
      } else if (type == "inlineStr") {
        const pugi::xml_node is = childNamed(cell, "is");
        out = is ? itemText(is) : std::string();
      } else if (type == "b") {
        const std::string_view b = base::trim(text);
        if (b != "0" && b != "1") throw XlsxError(where() + " holds the truth value <" + std::string(text) + ">");
        out = b == "1";
      } else if (type == "e") {
        throw XlsxError(where() + " holds the error value " + std::string(text));
      } else if (type.empty() || type == "n") {
        std::string_view number = base::trim(text);
        if (number.empty()) continue;
        // from_chars accepts no leading plus sign, so it is taken off first.
        if (number.front() == '+') number.remove_prefix(1);
        double d = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), d);
        if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
          throw XlsxError(where() + " holds no number: <" + std::string(text) + ">");
        }
        out = d;
      } else {
        throw XlsxError(where() + " has the unknown type <" + std::string(type) + ">");
      }
    }
  }
  return values;
}

// Finds the row or creates it in front of the next higher one, so that the document and rows_ stay
// in the same ascending order. With rows 2 and 9 present, row 5 goes before 9.
pugi::xml_node SheetCells::rowNode(int row) {
  const auto it = rows_.find(row);
  if (it != rows_.end()) return it->second;
  const auto next = rows_.upper_bound(row);
  const std::string name = prefix_ + "row";
  pugi::xml_node node = next != rows_.end() ? sheetData_.insert_child_before(name.c_str(), next->second)
                                            : sheetData_.append_child(name.c_str());
  node.append_attribute("r") = row;
  rows_.emplace(row, node);
  return node;
}

// Replaces the content of a cell but keeps its r attribute, its extLst and other attributes such
// as the style s, so the formatting survives. A null value leaves the cell empty.
void SheetCells::setCell(pugi::xml_node cell, const base::Json& value) {
  for (pugi::xml_node child = cell.first_child(); child;) {
    // The next sibling is fetched first because child is gone after remove_child().
    const pugi::xml_node next = child.next_sibling();
    if (isElement(child, "extLst")) {
      child = next;
      continue;
    }
    if (isElement(child, "f")) {
      formulaOverwritten_ = true;
      // In a shared formula the cell with the ref attribute holds the definition, and others refer
      // to it by si. The index is noted here so that xml() can deal with those others.
      if (std::strcmp(child.attribute("t").value(), "shared") == 0 && child.attribute("ref")) {
        droppedSharedFormulas_.insert(child.attribute("si").value());
      }
    }
    cell.remove_child(child);
    child = next;
  }
  // These attributes describe the old content; a leftover t="s" would make a new number look like
  // a shared string index.
  for (const char* attribute : {"t", "cm", "vm"}) cell.remove_attribute(attribute);
  const auto add = [&](const char* local) {
    pugi::xml_node n = cell.append_child((prefix_ + local).c_str());
    insertBeforeExtension(cell, n);
    return n;
  };
  const auto inlineText = [&](const std::string& s) {
    cell.append_attribute("t") = "inlineStr";
    pugi::xml_node t = add("is").append_child((prefix_ + "t").c_str());
    const std::string stored = encodeXstring(s);
    // Without xml:space="preserve", spreadsheet programs may drop white space at the ends of the
    // text. The check for empty text comes first because front() and back() need a character.
    if (!stored.empty() &&
        (std::strchr(" \t\n", stored.front()) != nullptr || std::strchr(" \t\n", stored.back()) != nullptr)) {
      t.append_attribute("xml:space") = "preserve";
    }
    t.text().set(stored.c_str());
  };
  if (value.is_null()) return;
  if (value.is_boolean()) {
    cell.append_attribute("t") = "b";
    // is_number() is true for integers too, so the integer case must come before it. dump() writes
    // all digits, while going through a double would round integers above 2^53.
    add("v").text().set(value.get<bool>() ? "1" : "0");
  } else if (value.is_number_integer()) {
    add("v").text().set(value.dump().c_str());
  } else if (value.is_number()) {
    const double d = value.get<double>();
    // A number cell has no form for NaN or infinity, so they are stored as text, and read()
    // returns them as strings.
    if (std::isnan(d)) {
      inlineText("NaN");
    } else if (std::isinf(d)) {
      inlineText(d > 0 ? "inf" : "-inf");
    } else {
      add("v").text().set(numberText(d).c_str());
    }
  } else if (value.is_string()) {
    inlineText(value.get<std::string>());
  } else {
    throw XlsxError("a cell cannot take the value " + base::textOf(value));
  }
}

// Expects values row by row, with at least range.cells() entries, because i runs on without a
// check against the size.
void SheetCells::write(const CellRange& range, const std::vector<base::Json>& values) {
  std::size_t i = 0;
  for (int r = range.firstRow; r <= range.lastRow(); ++r) {
    pugi::xml_node row = rowNode(r);
    // spans is an optional hint about the columns a row uses and could be wrong once cells are
    // added.
    row.remove_attribute("spans");
    const pugi::xml_node ext = childNamed(row, "extLst");
    // cur only moves forward, so each row is walked once. With cells A and D present and B:D
    // written, B and C are inserted before D, and then D itself is reused.
    pugi::xml_node cur = childNamed(row, "c");
    for (int col = range.firstCol; col <= range.lastCol(); ++col) {
      while (cur && columnOf(cur) < col) cur = nextNamed(cur, "c");
      pugi::xml_node cell;
      if (cur && columnOf(cur) == col) {
        cell = cur;
      } else {
        const std::string name = prefix_ + "c";
        if (cur) {
          cell = row.insert_child_before(name.c_str(), cur);
        } else if (ext) {
          // No cell lies further right, but the new one must still stand before extLst.
          cell = row.insert_child_before(name.c_str(), ext);
        } else {
          cell = row.append_child(name.c_str());
        }
        cell.append_attribute("r") = cellName(r, col).c_str();
      }
      setCell(cell, values[i++]);
    }
  }
  extendDimension(range);
}

// Grows the recorded used area to take in the written range and never shrinks it: A1:B2 with C3:D4
// written becomes A1:D4. A missing or unreadable dimension is left as it is.
void SheetCells::extendDimension(const CellRange& range) {
  pugi::xml_node dimension = childNamed(doc_->document_element(), "dimension");
  if (!dimension) return;
  const std::string_view ref = dimension.attribute("ref").value();
  const std::size_t colon = ref.find(':');
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!parseCellRef(ref.substr(0, colon), &r1, &c1)) return;
  if (colon == std::string_view::npos) {
    r2 = r1;
    c2 = c1;
  } else if (!parseCellRef(ref.substr(colon + 1), &r2, &c2)) {
    return;
  }
  // The first row and column must be settled before the sizes, which are counted from them.
  CellRange all{.firstRow = std::min(r1, range.firstRow), .firstCol = std::min(c1, range.firstCol)};
  all.rows = std::max(r2, range.lastRow()) - all.firstRow + 1;
  all.cols = std::max(c2, range.lastCol()) - all.firstCol + 1;
  dimension.attribute("ref").set_value(rangeName(all).c_str());
}

// Removes formulas that lost their definition and then turns the tree into text. This waits until
// now because the dependent cells can be anywhere in the sheet, and one pass covers all noted
// formulas.
std::string SheetCells::xml() {
  if (!droppedSharedFormulas_.empty()) {
    // Cells that shared a formula whose defining cell was overwritten keep their values.
    for (auto& [number, row] : rows_) {
      for (pugi::xml_node cell = childNamed(row, "c"); cell; cell = nextNamed(cell, "c")) {
        const pugi::xml_node f = childNamed(cell, "f");
        // Cells that carry a ref define a formula themselves and are left alone. For the others
        // only the f element goes, so the stored v remains as a plain value.
        if (f && std::strcmp(f.attribute("t").value(), "shared") == 0 && !f.attribute("ref") &&
            droppedSharedFormulas_.count(f.attribute("si").value()) > 0) {
          cell.remove_child(f);
        }
      }
    }
  }
  return partText(*doc_);
}

}  // namespace pyModra::xlsx
