/*
 * Reads ranges from an xlsx package and collects changes until save. load opens the package and
 * its workbook parts; readRange parses a sheet on first use and keeps it in loaded_. addSheet and
 * writeRange check their input and queue entries in edits_, which reads do not see before the
 * save. save replays the queue in order on a freshly opened package, commits it and loads the
 * result, so later reads serve the saved file.
 */
#include "pyModra/xlsx/XlsxWorkbook.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "pyModra/ModraException.h"
#include "pyModra/xlsx/XlsxError.h"
#include "pyModra/xlsx/sheetCells.h"
#include "pyModra/xlsx/workbookParts.h"
#include "pyModra/xlsx/xmlPart.h"
#include "pyModra/xlsx/zipPackage.h"

namespace pyModra::xlsx {

namespace {

// What the first bytes of a file that is no zip package tell.
std::string notZipReason(const std::string& path, const std::string& zipReason) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  static const char kCompoundFile[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
  // Fewer than eight bytes read, as from a short or unopenable file, leave the zip library's
  // reason to be reported.
  if (in.gcount() == 8 && std::memcmp(head, kCompoundFile, 8) == 0) return "it is an .xls workbook of an older format";
  return "it is no zip package (" + zipReason + ")";
}

std::unique_ptr<SheetCells> loadSheet(ZipPackage& zip, const SheetEntry& entry) {
  if (!entry.isWorksheet) throw XlsxError("the sheet <" + entry.name + "> is no worksheet of cells");
  auto doc = std::make_unique<pugi::xml_document>();
  parsePart(*doc, entry.part, zip.read(entry.part));
  return std::make_unique<SheetCells>(entry.name, std::move(doc));
}

}  // namespace

std::unique_ptr<Workbook> XlsxWorkbook::open(const std::string& path) {
  try {
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<Workbook>(new XlsxWorkbook(path));
  } catch (const XlsxError& e) {
    throw ModraException("Excel file <" + path + "> cannot be read as an xlsx or xlsm workbook: " + e.what() +
                         ". Open it in a spreadsheet program and save it as .xlsx.");
  }
}

XlsxWorkbook::XlsxWorkbook(std::string path) : path_(std::move(path)) { load(); }

XlsxWorkbook::~XlsxWorkbook() = default;

void XlsxWorkbook::load() {
  // parts_ is built on *zip_, so it is released before the package.
  loaded_.clear();
  parts_.reset();
  zip_.reset();
  try {
    zip_ = std::make_unique<ZipPackage>(path_, ZipPackage::Mode::read);
  } catch (const XlsxError& e) {
    throw XlsxError(notZipReason(path_, e.what()));
  }
  // rfind with position 0 tests for a prefix, so the document kind that follows it does not
  // matter.
  if (zip_->has("mimetype") && zip_->read("mimetype", 256).rfind("application/vnd.oasis.opendocument", 0) == 0) {
    throw XlsxError("it is an OpenDocument file (.ods)");
  }
  parts_ = std::make_unique<WorkbookParts>(*zip_);
}

std::vector<std::string> XlsxWorkbook::sheetNames() const {
  std::vector<std::string> names = parts_->sheetNames();
  // Sheets not yet saved come after those of the file, in the order they were added.
  names.insert(names.end(), added_.begin(), added_.end());
  return names;
}

void XlsxWorkbook::addSheet(const std::string& name) {
  // sheetNames includes the sheets still waiting for a save, so the same name cannot be queued
  // twice.
  checkNewSheetName(name, sheetNames());
  loaded_.clear();
  added_.push_back(name);
  edits_.push_back({.addsSheet = true, .sheet = name, .range = {}, .cells = {}});
}

base::Json XlsxWorkbook::readRange(const std::string& sheet, const std::string& address) {
  const CellRange range = parseRange(address);
  const SheetEntry* entry = parts_->sheet(sheet);
  if (entry == nullptr) {
    if (std::find(added_.begin(), added_.end(), sheet) == added_.end()) {
      throw XlsxError("the workbook has no sheet <" + sheet + ">");
    }
    // A sheet that is still to be saved has no part to read; its cells read as null, even where
    // writes are queued.
    return rangeValue(std::vector<base::Json>(static_cast<std::size_t>(range.cells())), range);
  }
  auto it = loaded_.find(sheet);
  if (it == loaded_.end()) it = loaded_.emplace(sheet, loadSheet(*zip_, *entry)).first;
  return rangeValue(it->second->read(range, parts_->sharedStrings()), range);
}

void XlsxWorkbook::doneReading() { loaded_.clear(); }

void XlsxWorkbook::writeRange(const std::string& sheet, const std::string& address, const base::Json& value) {
  const std::vector<std::string> names = sheetNames();
  if (std::find(names.begin(), names.end(), sheet) == names.end()) {
    throw XlsxError("the workbook has no sheet <" + sheet + ">");
  }
  const CellRange range = parseRange(address);
  // Reading is over once writing begins: the parsed sheets go (a later read parses anew).
  loaded_.clear();
  // rangeCells throws before push_back takes effect, so a value that does not fit queues nothing.
  edits_.push_back({.addsSheet = false, .sheet = sheet, .range = range, .cells = rangeCells(value, range)});
}

void XlsxWorkbook::save() {
  if (edits_.empty()) return;
  {
    // This package is separate from zip_ and shows the file as it is now. The block ends its life
    // before load opens the file again.
    ZipPackage zip(path_, ZipPackage::Mode::update);
    WorkbookParts parts(zip);
    std::map<std::string, std::pair<std::string, std::unique_ptr<SheetCells>>> edited;  // sheet -> part, cells
    for (const Edit& edit : edits_) {
      if (edit.addsSheet) {
        // Somebody may have added a sheet of this name since. It is then used as it stands, and
        // the queued writes go into it.
        if (parts.sheet(edit.sheet) != nullptr) continue;
        // The name passed against the old list of sheets; the file may by now hold one that
        // differs in letter case.
        checkNewSheetName(edit.sheet, parts.sheetNames());
        const SheetEntry& entry = parts.addSheet(edit.sheet);
        edited[edit.sheet] = {entry.part, std::make_unique<SheetCells>(edit.sheet)};
        continue;
      }
      // Writes to one sheet share one parsed document, so a later write to the same cell wins and
      // earlier ones are not lost.
      auto it = edited.find(edit.sheet);
      if (it == edited.end()) {
        const SheetEntry* entry = parts.sheet(edit.sheet);
        if (entry == nullptr) throw XlsxError("the sheet <" + edit.sheet + "> is no longer in the workbook");
        it = edited.emplace(edit.sheet, std::make_pair(entry->part, loadSheet(zip, *entry))).first;
      }
      it->second.second->write(edit.range, edit.cells);
    }
    bool formulaOverwritten = false;
    for (auto& [sheet, edit] : edited) {
      zip.put(edit.first, edit.second->xml());
      formulaOverwritten = formulaOverwritten || edit.second->formulaOverwritten();
    }
    // The calculation chain lists the cells with formulas, and would name cells that no longer
    // have one.
    if (formulaOverwritten) parts.dropCalcChain();
    // Stored formula results may depend on cells just written, so a full calculation is requested
    // for the next load.
    parts.setFullCalcOnLoad();
    parts.store();
    zip.commit();
  }
  // Reached after a successful commit only. If anything above throws, the queue stays and save can
  // be called again.
  edits_.clear();
  added_.clear();
  load();
}

}  // namespace pyModra::xlsx
