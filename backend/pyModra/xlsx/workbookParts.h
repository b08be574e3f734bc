#pragma once
// The structure of an xlsx package: the workbook part found through the
// package relationships, its sheets in workbook order with their parts, the
// shared strings, and the edits a save makes to that structure (a sheet added,
// the calculation chain dropped, full calculation on load).
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace pyModra::xlsx {

class ZipPackage;

struct SheetEntry {
  std::string name;
  std::string part;  // the entry in the zip package, "" for a sheet without one
  bool isWorksheet = true;
};

class WorkbookParts {
 public:
  // XlsxError for a package that holds no workbook of sheets: no workbook
  // part, no sheets, a sheet whose part is missing.
  explicit WorkbookParts(ZipPackage& zip);

  const std::vector<SheetEntry>& sheets() const { return sheets_; }
  // The sheet of that name, or none.
  const SheetEntry* sheet(const std::string& name) const;
  std::vector<std::string> sheetNames() const;
  // The shared-string table, read at the first call (empty when the workbook has none).
  const std::vector<std::string>& sharedStrings();

  // Edits; store() puts the changed parts into the package.
  const SheetEntry& addSheet(const std::string& name);
  void setFullCalcOnLoad();
  void dropCalcChain();
  void store();

 private:
  pugi::xml_document& contentTypes();

  ZipPackage& zip_;
  std::string workbookPart_;
  std::string relsPart_;
  pugi::xml_document workbook_;
  pugi::xml_document rels_;
  std::unique_ptr<pugi::xml_document> contentTypes_;
  std::vector<SheetEntry> sheets_;
  std::string sharedStringsPart_;
  std::string calcChainPart_;
  std::optional<std::vector<std::string>> sharedStrings_;
  bool workbookChanged_ = false;
  bool relsChanged_ = false;
  bool typesChanged_ = false;
};

// A relationship target resolved against the part that holds it ("/x" from
// the package root, "../x" a folder up).
std::string resolvePart(const std::string& sourcePart, const std::string& target);

}  // namespace pyModra::xlsx
