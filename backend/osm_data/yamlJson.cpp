#include "osm_data/yamlJson.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>

namespace osm_data {

using base::Json;

namespace {

const std::string kCore = "tag:yaml.org,2002:";

bool isNullWord(const std::string& s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

std::optional<bool> boolWord(const std::string& s) {
  static const std::regex yes("yes|Yes|YES|true|True|TRUE|on|On|ON");
  static const std::regex no("no|No|NO|false|False|FALSE|off|Off|OFF");
  if (std::regex_match(s, yes)) return true;
  if (std::regex_match(s, no)) return false;
  return std::nullopt;
}

std::optional<Json> intWord(const std::string& s) {
  static const std::regex form("[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+");
  if (!std::regex_match(s, form)) return std::nullopt;
  std::string digits;
  for (char c : s)
    if (c != '_') digits += c;
  bool negative = false;
  if (digits[0] == '-' || digits[0] == '+') {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  int base = 10;
  if (digits.rfind("0b", 0) == 0) {
    base = 2;
    digits.erase(0, 2);
  } else if (digits.rfind("0x", 0) == 0) {
    base = 16;
    digits.erase(0, 2);
  } else if (digits.size() > 1 && digits[0] == '0') {
    base = 8;
    digits.erase(0, 1);
  }
  if (digits.empty()) return Json(0);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    // Beyond 64 bits: kept as the nearest real.
    double real = 0;
    for (char c : digits) real = real * base + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return Json(negative ? -real : real);
  }
  if (!negative) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return Json(static_cast<std::int64_t>(value));
    return Json(value);
  }
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
    return Json(static_cast<std::int64_t>(0 - value));
  return Json(-static_cast<double>(value));
}

std::optional<Json> floatWord(const std::string& s) {
  static const std::regex form("[-+]?([0-9][0-9_]*)?\\.[0-9_]*([eE][-+][0-9]+)?");
  static const std::regex inf("[-+]?\\.(inf|Inf|INF)");
  static const std::regex nan("\\.(nan|NaN|NAN)");
  if (std::regex_match(s, inf)) return Json(s[0] == '-' ? -INFINITY : INFINITY);
  if (std::regex_match(s, nan)) return Json(std::numeric_limits<double>::quiet_NaN());
  if (!std::regex_match(s, form)) return std::nullopt;
  std::string digits;
  for (char c : s)
    if (c != '_') digits += c;
  if (digits == "." || digits == "-." || digits == "+.") return std::nullopt;
  return Json(std::strtod(digits.c_str(), nullptr));
}

Json plainScalar(const std::string& s) {
  if (isNullWord(s)) return nullptr;
  if (auto b = boolWord(s)) return *b;
  if (auto i = intWord(s)) return *i;
  if (auto f = floatWord(s)) return *f;
  return s;
}

std::string where(const YAML::Mark& mark) {
  if (mark.is_null()) return "";
  return " (line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ")";
}

Json taggedScalar(const YAML::Node& node) {
  const std::string& tag = node.Tag();
  const std::string& text = node.Scalar();
  if (tag == "?") return plainScalar(text);
  if (tag == "!" || tag == kCore + "str" || tag == kCore + "timestamp" || tag == kCore + "binary") return text;
  std::optional<Json> value;
  if (tag == kCore + "null" && isNullWord(text)) value = Json(nullptr);
  if (tag == kCore + "bool") {
    if (auto b = boolWord(text)) value = Json(*b);
  }
  if (tag == kCore + "int") value = intWord(text);
  if (tag == kCore + "float") {
    value = floatWord(text);
    if (!value) {
      if (auto i = intWord(text)) value = Json(i->get<double>());
    }
  }
  if (!value) throw YamlError("could not read the value " + text + " tagged " + tag + where(node.Mark()));
  return *value;
}

// A configuration is small. The bounds keep a hostile or broken one from taking the memory of the
// host: the text's size, and the number of values once aliases are expanded (nested aliases
// multiply: nine lists of nine aliases each are 9^9 values).
constexpr std::size_t MAX_VALUES = 100000;

struct Budget {
  std::size_t values = 0;
  void take(const YAML::Node& node) {
    if (++values > MAX_VALUES)
      throw YamlError("the document is too large: more than " + std::to_string(MAX_VALUES) +
                      " values with its aliases expanded" + where(node.Mark()));
  }
};

Json convert(const YAML::Node& node, int depth, Budget& budget) {
  if (depth > 200) throw YamlError("the document nests too deeply" + where(node.Mark()));
  budget.take(node);
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null:
      if (node.Tag() == "!" || node.Tag() == kCore + "str") return "";
      return nullptr;
    case YAML::NodeType::Scalar: return taggedScalar(node);
    case YAML::NodeType::Sequence: {
      Json out = Json::array();
      for (const YAML::Node& item : node) out.push_back(convert(item, depth + 1, budget));
      return out;
    }
    case YAML::NodeType::Map: {
      Json out = Json::object();
      for (const auto& entry : node) {
        if (!entry.first.IsScalar() && !entry.first.IsNull())
          throw YamlError("a mapping key is not a plain value" + where(entry.first.Mark()));
        const Json key = convert(entry.first, depth + 1, budget);
        out[key.is_string() ? key.get<std::string>() : base::textOf(key)] = convert(entry.second, depth + 1, budget);
      }
      return out;
    }
  }
  return nullptr;
}

// The start of each document of a text, from the reader's events.
class DocumentStarts : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark& mark) override {
    previous_ = last_;
    last_ = mark;
    ++count_;
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}

  std::size_t count() const { return count_; }
  // A document that starts where the one before it started: the reader made no progress.
  bool stuck() const { return count_ > 1 && last_.pos == previous_.pos; }
  const YAML::Mark& last() const { return last_; }

 private:
  YAML::Mark previous_ = YAML::Mark::null_mark(), last_ = YAML::Mark::null_mark();
  std::size_t count_ = 0;
};

// The number of documents of the text. yaml-cpp's own LoadAll never ends on some
// broken texts (a "," outside a flow collection gives an empty document at the
// same place again and again), so the documents are counted here and such a
// text is refused.
std::size_t documentCount(const std::string& text) {
  std::istringstream in(text);
  YAML::Parser parser(in);
  DocumentStarts starts;
  while (parser.HandleNextDocument(starts)) {
    if (starts.stuck()) throw YamlError("could not read the text" + where(starts.last()));
  }
  return starts.count();
}

}  // namespace

Json yamlToJson(const std::string& text) {
  if (text.size() > MAX_YAML_BYTES)
    throw YamlError("the document is too large: " + std::to_string(text.size()) + " bytes, at most " +
                    std::to_string(MAX_YAML_BYTES));
  try {
    const std::size_t documents = documentCount(text);
    if (documents == 0) return nullptr;
    if (documents > 1) throw YamlError("expected a single document, found " + std::to_string(documents));
    Budget budget;
    return convert(YAML::Load(text), 0, budget);
  } catch (const YAML::Exception& e) {
    throw YamlError(e.what());
  }
}

}  // namespace osm_data
