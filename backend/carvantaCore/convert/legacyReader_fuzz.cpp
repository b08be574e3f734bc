// Fuzz target of the legacy reader and the converters: any bytes are read as a
// file of each format. Only the converter's own failures may come out; anything
// else (another exception, a crash, a sanitizer report) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "carvantaCore/convert/convertErrors.h"
#include "carvantaCore/convert/convertX.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The core hands over texts of the protocol, which are UTF-8: bytes that are
  // not become U+FFFD, as the reader of a file would have decoded them.
  std::string utf8;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t n = 0;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      utf8 += text[i++];
    } else if (base::decodeUtf8(text, i, &c, &n)) {
      utf8.append(text, i, n);
      i += n;
    } else {
      base::appendUtf8(utf8, 0xFFFD);
      ++i;
    }
  }
  for (std::string_view format : carvantaCore::convertX::FORMATS) {
    try {
      carvantaCore::convertX::convertText(utf8, "fuzz." + std::string(format));
    } catch (const carvantaCore::convertX::SkipFile&) {
    } catch (const carvantaCore::convertX::ConvertError&) {
    }
  }
  return 0;
}
