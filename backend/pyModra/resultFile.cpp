/*
 * Loads result files as checked UTF-8 text with uniform line ends, verifies their two header lines
 * and writes text back. Failures to read and wrong headers are reported as ModraException, bad
 * encoding as ConversionError, while writing reports through its return value and errno. The
 * returned lines are views into the caller's text, which must outlive them.
 */
#include "pyModra/resultFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pyModra/ModraException.h"
#include "pyModra/textTools.h"

namespace pyModra::resultFile {

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw, so a missing or unreachable path simply gives false.
  return std::filesystem::is_regular_file(path, ec);
}

std::string readText(const std::string& path, const std::string& source) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModraException("IO error for " + source);
  // A solution file of a large problem is hundreds of megabytes: read in blocks
  // into room made for it, and kept as read unless it has line ends to translate.
  std::string bytes;
  std::error_code ec;
  // The size is only a hint for the reservation. When it cannot be found, reading goes on and the
  // string grows as needed.
  if (const auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  std::vector<char> block(std::size_t{1} << 20);
  // The last, partly filled block makes read fail but still leaves its bytes in gcount. A file of
  // 1.5 MiB gives one full block, then half a block with a failed read, then zero bytes, which
  // ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
  // Reaching the end also sets the fail state, so only bad() tells a real read error from a normal
  // finish.
  if (in.bad()) throw ModraException("IO error for " + source);
  if (!text::isValidUtf8(bytes)) throw ConversionError(source + " cannot be decoded as UTF-8");
  if (bytes.find('\r') == std::string::npos) return bytes;
  return text::normaliseLineEnds(bytes);
}

std::vector<std::string_view> checkedLines(std::string_view content, const std::string& source,
                                           std::string_view rootTag) {
  if (!text::isValidUtf8(content)) throw ConversionError(source + " is not valid UTF-8");
  std::vector<std::string_view> lines = text::splitLines(content);
  checkHeader(lines, source, rootTag);
  return lines;
}

void checkHeader(const std::vector<std::string_view>& lines, const std::string& source, std::string_view rootTag) {
  // The size test comes first and also protects the access to lines[1] below.
  if (lines.size() < 2 || lines[0].find("<?xml version") == std::string_view::npos) {
    throw ModraException(source + " - is not a XML file!");
  }
  if (lines[1].find(rootTag) == std::string_view::npos) {
    throw ModraException("Cant't read " + source + " - wrong file type!");
  }
}

bool writeText(const std::string& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // A later fclose may change errno, so the value is saved and put back when the write failed. The
  // close counts too, because buffered bytes may reach the disk only then and a full disk may show
  // up there.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) errno = writeErrno;
  return written && closed;
}

}  // namespace pyModra::resultFile
