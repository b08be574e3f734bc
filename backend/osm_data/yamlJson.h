#pragma once
// A YAML document read as plain data, as a safe YAML 1.1 loader resolves it:
// mappings, lists, texts, integers (decimal, 0x, 0o, 0b, leading-0 octal, with
// "_"), reals (a dot required; .inf, .nan), truth values (true/yes/on, false/no/off
// in their three spellings) and null (~, null, empty). Dates and times stay texts.
// Quoted scalars and !!str are texts; other tags than the core ones are refused.
// A text above 1 MiB, or above 100000 values once its aliases are expanded, is refused.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "base/json.h"

namespace osm_data {

// The longest text that yamlToJson reads.
inline constexpr std::size_t MAX_YAML_BYTES = 1 << 20;

class YamlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One document (an empty text gives null); throws YamlError, with the reader's
// line and column where it has them.
base::Json yamlToJson(const std::string& text);

}  // namespace osm_data
