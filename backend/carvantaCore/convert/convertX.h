#pragma once
// The legacy format converter: old TPPX, TSPX, CLPX, DLPX, NWFX and VRPX text
// files become scenario documents that the scenario model has accepted.
//
//   base::Json s = convertText(text, "drogma.CLPX");    // the core's convert request
//   targetName("drogma.CLPX")                           // "drogma.clpx.crva"
//   convertFile("/old/drogma.CLPX");                    // writes /old/drogma.clpx.crva
//   DirResult r = convertDir("/old", "/new");           // the whole tree, failures listed
//
// SkipFile (convertErrors.h) marks a file that is not taken: a format of the
// generation before, an unknown extension, an empty text, own matrices, planar
// coordinates, a Chinese-postman file without edges. Every other failure is a
// ConvertError. Only convertDir catches, per file. Nothing keeps state, so
// conversions may run on several threads at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/convert/convertErrors.h"

namespace carvantaCore::convertX {

inline constexpr std::array<std::string_view, 6> FORMATS = {"TPPX", "TSPX", "CLPX", "DLPX", "NWFX", "VRPX"};
inline constexpr std::array<std::string_view, 9> LEGACY_FORMATS = {"TPP", "TSP", "NWF", "WLP", "VRP",
                                                                   "CLP", "DLP", "STP", "LOP"};
inline constexpr std::string_view SCENARIO_EXTENSION = ".crva";
// A time-window end at or above it has no end.
inline constexpr std::int64_t UNBOUNDED_TIME = 2147483647;

using Converter = base::Json (*)(const base::Json& data, const std::string& id, const std::string& source);
struct ConverterEntry {
  std::string_view format;
  Converter convert;
};
// Format key to converter; its keys are exactly the members of FORMATS.
const std::array<ConverterEntry, 6>& CONVERTERS();

// The scenario mapping of a file's text; fileName's extension (any case) gives the format.
base::Json convertText(std::string_view text, std::string_view fileName);
// The scenario mapping of the file at path; its text is read and parsed before
// its name is checked. source: the origin text (empty: the bare file name).
base::Json convert(const std::filesystem::path& path, const std::string& source = "");
// The scenario file's bare name: stem, ".", the extension in lower case, ".crva".
std::string targetName(std::string_view path);
// Writes s as an indented UTF-8 JSON file through a temporary file and a rename
// (creating the missing folders), so a failed write leaves an existing file as it
// was. ConvertError (File) when a folder or the file cannot be made.
void write(const base::Json& s, const std::filesystem::path& target);
// Converts the file and writes its scenario to output, or next to the file under
// targetName; returns the path written. Nothing is written when converting fails.
std::filesystem::path convertFile(const std::filesystem::path& path, const std::filesystem::path& output = {});

struct DirResult {
  std::size_t converted = 0;
  std::vector<std::string> skipped;  // "<relative path>: <text>"
  std::vector<std::string> failed;   // "<relative path>: <type name> <text>"
};
// Converts every file under source whose extension is one of FORMATS, as written
// (capitals), into the same subfolder under target. Folders are visited from the
// top, each before its subfolders, names in sorted order; links to folders and
// folders that cannot be listed are passed over.
DirResult convertDir(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace carvantaCore::convertX
