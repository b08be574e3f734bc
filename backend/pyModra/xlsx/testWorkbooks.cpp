/*
 * Builds small xlsx packages in memory as a map from entry name to text, and moves such maps to
 * and from zip files. workbookParts makes the map, writeZip stores it and readZip gets it back
 * through ZipPackage; writeWorkbook joins the first two steps. Because the map lies between them,
 * a caller can change or erase an entry before it is written. numberRows makes row XML that fits
 * the rows field of a SheetSpec.
 */
#include "pyModra/xlsx/testWorkbooks.h"

#include <zip.h>

#include <charconv>
#include <list>
#include <stdexcept>

#include "pyModra/xlsx/cellRange.h"
#include "pyModra/xlsx/zipPackage.h"

namespace pyModra::xlsx::testing {

namespace {

// Works byte by byte: UTF-8 sequences have no bytes in the ASCII range, so they pass unchanged.
// The double quote is replaced as well because sheet names go into a double-quoted attribute.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

const char* const kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

}  // namespace

// types, rels and book are kept as open XML texts that grow with each sheet; their end tags are
// added when they are put into the map, so anything new must be appended before that.
Parts workbookParts(const std::vector<SheetSpec>& sheets, const std::vector<std::string>& sharedStrings) {
  Parts parts;
  std::string types =
      std::string(kHead) +
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
  std::string rels =
      std::string(kHead) + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  std::string book = std::string(kHead) +
                     R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties a sheet together: the first sheet gets sheet1.xml, rId1 and sheetId 1. The
    // r:id in the workbook must equal the Id in the relationships, or the sheet's part cannot be
    // found.
    const std::string n = std::to_string(i + 1);
    const std::string part = "xl/worksheets/sheet" + n + ".xml";
    types += R"(<Override PartName="/)" + part +
             R"(" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    rels +=
        R"(<Relationship Id="rId)" + n +
        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
        n + R"(.xml"/>)";
    book += R"(<sheet name=")" + escaped(sheets[i].name) + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    // The rows go in as raw XML without escaping, so that a test can pass any markup, malformed
    // markup included.
    parts[part] = std::string(kHead) +
                  R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                  sheets[i].rows + "</sheetData></worksheet>";
  }
  if (!sharedStrings.empty()) {
    types +=
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    // The Id rIdS cannot clash with the sheets' Ids, which end in a number.
    rels +=
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    std::string sst = std::string(kHead) + R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // Without xml:space="preserve" a reader may drop spaces at the ends of a text. Only XML
    // escaping is done here: a text such as _x0041_ is stored as it stands, and
    // WorkbookParts::sharedStrings reads it as A.
    for (const auto& s : sharedStrings) sst += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
    parts["xl/sharedStrings.xml"] = sst + "</sst>";
  }
  parts["[Content_Types].xml"] = types + "</Types>";
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  parts["xl/workbook.xml"] = book + "</sheets></workbook>";
  parts["_rels/.rels"] =
      std::string(kHead) +
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      "</Relationships>";
  return parts;
}

// The value runs on from one row to the next: 2 rows by 2 columns with first = 1 give 1 and 2 in
// the upper row, 3 and 4 in the lower. With rows at 0 the result is empty.
std::string numberRows(int firstRow, int firstCol, int rows, int cols, double first) {
  std::string out;
  double value = first;
  char buffer[64];
  for (int r = firstRow; r < firstRow + rows; ++r) {
    out += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = firstCol; c < firstCol + cols; ++c) {
      // to_chars writes the shortest text that reads back as the same double and adds no
      // terminating zero, hence the append up to end below.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      out += "<c r=\"" + cellName(r, c) + "\"><v>";
      out.append(buffer, end);
      out += "</v></c>";
      value += 1;
    }
    out += "</row>";
  }
  return out;
}

void writeZip(const std::filesystem::path& path, const Parts& parts) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, content] : parts) {
    // The 0 leaves the buffer with the caller and libzip does not copy it: the content is read in
    // zip_close, so parts must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
    // to free.
    if (index < 0 && source != nullptr) zip_source_free(source);
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) < 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name + " to " + path.string());
    }
  }
  // The file is written here, so errors such as a full disk show up at this point. A failed
  // zip_close leaves the archive open, and zip_discard releases it.
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path.string());
  }
}

Parts readZip(const std::filesystem::path& path) {
  ZipPackage zip(path.string(), ZipPackage::Mode::read);
  Parts parts;
  for (const auto& name : zip.names()) parts[name] = zip.read(name);
  return parts;
}

void writeWorkbook(const std::filesystem::path& path, const std::vector<SheetSpec>& sheets,
                   const std::vector<std::string>& sharedStrings) {
  writeZip(path, workbookParts(sheets, sharedStrings));
}

}  // namespace pyModra::xlsx::testing
