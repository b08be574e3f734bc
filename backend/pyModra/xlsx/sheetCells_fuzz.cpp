// Fuzzing of the sheet XML of a workbook: any part text either is refused with
// an XlsxError or is read and written, and what is written parses again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pyModra/xlsx/XlsxError.h"
#include "pyModra/xlsx/cellRange.h"
#include "pyModra/xlsx/sheetCells.h"
#include "pyModra/xlsx/xmlPart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pyModra::xlsx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> sharedStrings = {"a", "b_x0041_"};
  try {
    auto doc = std::make_unique<pugi::xml_document>();
    parsePart(*doc, "sheet.xml", text);
    SheetCells sheet("S", std::move(doc));
    sheet.read(parseRange("A1:J20"), sharedStrings);
    sheet.write(parseRange("B2:C3"), {base::Json(1.5), base::Json("x\ry"), base::Json(true), base::Json()});
    const std::string written = sheet.xml();
    pugi::xml_document again;
    parsePart(again, "written.xml", written);
    SheetCells reread("S", std::make_unique<pugi::xml_document>(std::move(again)));
    reread.read(parseRange("B2:C3"), sharedStrings);
  } catch (const XlsxError&) {
  }
  return 0;
}
