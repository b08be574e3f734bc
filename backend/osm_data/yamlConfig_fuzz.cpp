// The reader of a downloaded main configuration with any text: plain data or a
// YamlError, never a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/json.h"
#include "osm_data/yamlJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const base::Json document = osm_data::yamlToJson(text);
    // What was read can be written as the dump file writes it.
    (void)base::writeProtocol(document);
  } catch (const osm_data::YamlError&) {
  }
  return 0;
}
