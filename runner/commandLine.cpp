#include "runner/commandLine.h"

#include "base/utf8.h"

namespace runner {

std::string argumentText(std::string_view bytes) {
  std::size_t units = 0, pos = 0;
  while (pos < bytes.size()) {
    if (units == kMaxArgumentUnits) return std::string(bytes.substr(0, pos));
    char32_t codePoint = 0;
    std::size_t length = 0;
    if (!base::decodeUtf8(bytes, pos, &codePoint, &length)) return "";
    const std::size_t width = codePoint > 0xFFFF ? 2 : 1;
    // A character whose two halves would lie on both sides of the cut is no valid text.
    if (units + width > kMaxArgumentUnits) return "";
    units += width;
    pos += length;
  }
  return std::string(bytes);
}

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.push_back(argumentText(argv[i] ? argv[i] : ""));
  return out;
}

}  // namespace runner
