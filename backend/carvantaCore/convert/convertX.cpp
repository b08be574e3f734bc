/*
 * Drives a conversion from file name and text to a checked scenario document, and on to a file or
 * a whole folder tree. The extension of the name selects a converter from a fixed table.
 * Conversions of a text and of a file meet in convertParsed, which checks the name, runs the
 * converter and validates the result. Writing comes strictly after that, so a file that fails
 * leaves no output. The folder walk reuses the same steps and turns exceptions into list entries.
 */
#include "carvantaCore/convert/convertX.h"

#include <algorithm>
#include <system_error>

#include "base/paths.h"
#include "base/record.h"
#include "carvantaCore/convert/converters.h"
#include "carvantaCore/convert/legacyReader.h"
#include "carvantaCore/convert/legacyText.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace carvantaCore::convertX {

using base::Json;
using Kind = ConvertError::Kind;
namespace fs = std::filesystem;

// A static inside the function is built on the first call, and the language makes that safe with
// several threads. The order differs from FORMATS, which is harmless because entries are found by
// key.
const std::array<ConverterEntry, 6>& CONVERTERS() {
  static const std::array<ConverterEntry, 6> table = {{{"TPPX", convertTppx},
                                                       {"DLPX", convertDlpx},
                                                       {"CLPX", convertClpx},
                                                       {"NWFX", convertNwfx},
                                                       {"TSPX", convertTspx},
                                                       {"VRPX", convertVrpx}}};
  return table;
}

namespace {

std::string formatList() {
  std::string out;
  for (std::string_view f : FORMATS) out += (out.empty() ? "" : ", ") + std::string(f);
  return out;
}

// Compares exactly, so callers pass capitals. A null result means an unknown format, which
// checkFormat turns into a SkipFile.
Converter converterOf(std::string_view extension) {
  for (const ConverterEntry& e : CONVERTERS())
    if (e.format == extension) return e.convert;
  return nullptr;
}

void checkFormat(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::string extension = dot == std::string_view::npos ? "" : upperAscii(fileName.substr(dot + 1));
  // The older formats are tested first, since they are not in the table either and would otherwise
  // get the vaguer message below.
  if (dot != std::string_view::npos &&
      std::find(LEGACY_FORMATS.begin(), LEGACY_FORMATS.end(), extension) != LEGACY_FORMATS.end())
    throw SkipFile(std::string(fileName) + ": " + extension +
                   " is a format of Carvanta 4 (or older) with planar coordinates and own matrices - it cannot be "
                   "converted, only " +
                   formatList());
  if (dot == std::string_view::npos || !converterOf(extension))
    throw SkipFile(std::string(fileName) + ": unknown format - known are " + formatList());
}

Json convertParsed(const Json& data, std::string_view fileName, const std::string& source) {
  // convertText has already checked the name, but convert comes here without a check. After this
  // line the name has a dot and converterOf gives no null, which the next lines rely on.
  checkFormat(fileName);
  const std::size_t dot = fileName.rfind('.');
  const Converter converter = converterOf(upperAscii(fileName.substr(dot + 1)));
  // Cuts at the last dot, so "a.b.tspx" gives the id "a.b".
  const std::string id(fileName.substr(0, dot));
  Json s = converter(data, id, source.empty() ? std::string(fileName) : source);
  base::Validated checked = Scenario::validate(s);
  if (!checked.ok()) fail(Kind::Validation, base::errorsText("Scenario", checked.errors));
  return s;
}

// Accepts both separators on every platform: "C:\old\drogma.TSPX" gives "drogma.TSPX".
std::string lastComponent(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace

Json convertText(std::string_view text, std::string_view fileName) {
  checkFormat(fileName);
  return convertParsed(parse(text, fileName), fileName, "");
}

Json convert(const fs::path& path, const std::string& source) {
  const Json data = read(path);
  return convertParsed(data, lastComponent(path.string()), source);
}

std::string targetName(std::string_view path) {
  const std::string name = lastComponent(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) fail(Kind::Value, name + ": a file name without an extension");
  // The old extension stays in the name, so tour.TSPX and tour.VRPX in one folder get different
  // targets.
  return name.substr(0, dot) + "." + lowerAscii(name.substr(dot + 1)) + std::string(SCENARIO_EXTENSION);
}

void write(const Json& s, const fs::path& target) {
  // The text is complete before a folder is created, so a failure here leaves nothing behind on
  // disk.
  const std::string text = base::writeIndented(s);
  std::error_code ec;
  // Made absolute because a bare name such as "s.crva" has an empty parent path, which could not
  // be created.
  const fs::path folder = fs::absolute(target, ec).parent_path();
  if (!ec) fs::create_directories(folder, ec);
  if (ec) fail(Kind::File, "cannot create the folder of " + target.string() + ": " + ec.message());
  try {
    base::writeFileAtomic(target, text, 0666);
  } catch (const std::exception& e) {
    // Rethrown as a ConvertError so that callers see one kind of error for folder and file.
    fail(Kind::File, e.what());
  }
}

fs::path convertFile(const fs::path& path, const fs::path& output) {
  Json s = convert(path);
  const fs::path target = output.empty() ? path.parent_path() / targetName(path.string()) : output;
  write(s, target);
  return target;
}

namespace {

// Handles one folder, then calls itself for the subfolders. source stays the root of the whole
// walk, because relative paths and targets are formed from it, and result collects over all
// levels.
void convertTree(const fs::path& folder, const fs::path& source, const fs::path& target, DirResult& result) {
  std::vector<fs::path> files, folders;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return;
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    const fs::directory_entry& entry = *it;
    std::error_code kindError;
    const bool link = entry.is_symlink(kindError);
    const bool isFolder = entry.is_directory(kindError);
    // is_directory follows links, so a link to a folder enters neither list, which also prevents
    // endless cycles. A link to a file is treated as a file.
    if (isFolder && !link)
      folders.push_back(entry.path());
    else if (!isFolder)
      files.push_back(entry.path());
  }
  // A directory iterator gives no particular order; sorting makes the lists in the result
  // repeatable.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    // A name without a dot counts as its own extension. A file called "TSPX" is therefore taken
    // up, refused by convert and listed as skipped.
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (std::find(FORMATS.begin(), FORMATS.end(), extension) == FORMATS.end()) continue;
    const fs::path rel = path.lexically_relative(source);
    try {
      Json s = convert(path, rel.string());
      write(s, target / rel.parent_path() / targetName(name));
      // Counted after the write, so a scenario that could not be stored appears under failed
      // instead.
      ++result.converted;
    } catch (const SkipFile& e) {
      // Handlers are tried in order, so the special case stands before the general one.
      result.skipped.push_back(rel.string() + ": " + e.what());
    } catch (const std::exception& e) {
      result.failed.push_back(rel.string() + ": " + errorTypeName(e) + " " + e.what());
    }
  }
  for (const fs::path& sub : folders) convertTree(sub, source, target, result);
}

}  // namespace

DirResult convertDir(const fs::path& source, const fs::path& target) {
  DirResult result;
  convertTree(source, source, target, result);
  return result;
}

}  // namespace carvantaCore::convertX
