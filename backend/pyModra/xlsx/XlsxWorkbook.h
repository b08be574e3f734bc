#pragma once
// A workbook in an xlsx (or xlsm) file, read and written through its zip
// package and sheet XML; no spreadsheet program is involved.
//
// Reading serves the file as it was when it was opened. Writes and added
// sheets are collected; save() applies them to the file as it is on disk at
// that moment (so edits saved meanwhile by someone else are kept) and replaces
// it through a temporary file and a rename. Parts that no write touched are
// copied unchanged.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pyModra/xlsx/Workbook.h"

namespace pyModra::xlsx {

class SheetCells;
class WorkbookParts;
class ZipPackage;

class XlsxWorkbook : public Workbook {
 public:
  // ModraException, naming the file and asking to save it as .xlsx, for a
  // file that is no xlsx or xlsm workbook (an .xls or .ods file, no zip, a
  // package without workbook or sheet parts).
  static std::unique_ptr<Workbook> open(const std::string& path);
  ~XlsxWorkbook() override;

  std::vector<std::string> sheetNames() const override;
  void addSheet(const std::string& name) override;
  base::Json readRange(const std::string& sheet, const std::string& address) override;
  void writeRange(const std::string& sheet, const std::string& address, const base::Json& value) override;
  void doneReading() override;
  void save() override;

 private:
  explicit XlsxWorkbook(std::string path);
  void load();

  struct Edit {
    bool addsSheet = false;
    std::string sheet;
    CellRange range;
    std::vector<base::Json> cells;
  };

  std::string path_;
  std::unique_ptr<ZipPackage> zip_;
  std::unique_ptr<WorkbookParts> parts_;
  std::map<std::string, std::unique_ptr<SheetCells>> loaded_;
  std::vector<std::string> added_;
  std::vector<Edit> edits_;
};

}  // namespace pyModra::xlsx
