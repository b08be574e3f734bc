/*
 * Finds the translation key for an English text and fills in its arguments. `coreMessage` tries
 * the patterns in turn and takes the first that fits the whole trimmed text, passing on the number
 * that `matched` cut out. `coreWarnings` pairs each warning with the code at the same index, and
 * `warning` builds the key from that code. When either lookup finds nothing, the English text is
 * the result.
 */
#include "app/model/core_texts.h"

#include <optional>
#include <string_view>

#include "app/base/json_text.h"
#include "base/text.h"

namespace app {

namespace {

// A final job message: the whole text is `prefix`, then (with an argument) a run
// of digits and full stops, then `suffix`. Matched by hand: std::regex recurses
// once per character and a long message would overflow the stack.
struct Pattern {
  std::string_view prefix;
  // Applies to the suffix as well as to the prefix.
  bool anyCase;
  const char* key;
  const char* argument;  // the name of the number's argument, or nullptr
  std::string_view suffix;
};

// A pattern without an argument must equal the whole text, so the short "Problem has been
// cancelled" cannot catch the longer message that begins with the same words.
constexpr Pattern kPatterns[] = {
    {"solution has been found", true, "core.message.solution", nullptr, ""},
    {"no solution has been found", true, "core.message.noSolution", nullptr, ""},
    {"the solver process does not start", false, "core.message.noStart", nullptr, ""},
    {"solver process has stopped unexpectedly", false, "core.message.stopped", nullptr, ""},
    {"time limit exceeded - the problem has been stopped after ", false, "core.message.timeLimit", "seconds", "s"},
    {"Problem has been cancelled - the status has not been requested for more than ", false, "core.message.notPolled",
     "seconds", "s"},
    {"Problem has been cancelled", false, "core.message.cancelled", nullptr, ""},
};

// The size check comes first because the loop indexes both texts by the length of `a`. Only A to Z
// are folded, 'S' (83) to 's' (115); other bytes must be equal.
bool sameText(std::string_view a, std::string_view b, bool anyCase) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (anyCase ? lower(a[i]) != lower(b[i]) : a[i] != b[i]) return false;
  return true;
}

// The number's text when `text` is the pattern's message, else none; "" for a
// pattern without a number.
std::optional<std::string> matched(const Pattern& p, std::string_view text) {
  if (!p.argument) {
    if (sameText(text, p.prefix, p.anyCase)) return std::string();
    return std::nullopt;
  }
  // Asks for at least one character between prefix and suffix. This also keeps the two from
  // overlapping and the length subtraction below from wrapping around.
  if (text.size() < p.prefix.size() + 1 + p.suffix.size()) return std::nullopt;
  if (!sameText(text.substr(0, p.prefix.size()), p.prefix, p.anyCase) ||
      !sameText(text.substr(text.size() - p.suffix.size()), p.suffix, p.anyCase))
    return std::nullopt;
  // The number stays text, so "60.0" keeps its ".0" and a run of any length fits.
  const std::string_view number = text.substr(p.prefix.size(), text.size() - p.prefix.size() - p.suffix.size());
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
  return std::string(number);
}

std::string textForm(const Json& v) { return v.isString() ? v.asString() : plainText(v); }

// The translation of one element of "warningCodes", or none.
std::optional<std::string> warning(const Strings& strings, const Json& code) {
  if (!code.isObject()) return std::nullopt;
  JsonObject object = code.asObject();
  std::string key = "core.warning." + textForm(object.get("code"));
  if (!strings.has(key)) return std::nullopt;
  JsonObject args;
  // The other members become the arguments of the text. An attribute or type is replaced by its
  // translated name if the table has one, else it goes in as it stands.
  for (const auto& [name, value] : object) {
    if (name == "code") continue;
    std::string text = textForm(value);
    if (name == "attribute" && strings.has("field." + text))
      text = strings.call("field." + text);
    else if (name == "type" && strings.has("module." + text))
      text = strings.call("module." + text);
    args.set(name, text);
  }
  return strings.call(key, args);
}

}  // namespace

std::string coreMessage(const Strings& strings, const std::string& message) {
  const std::string text = base::trimmed(message);
  for (const Pattern& p : kPatterns) {
    const auto number = matched(p, text);
    if (!number) continue;
    JsonObject args;
    if (p.argument) args.set(p.argument, *number);
    return strings.call(p.key, args);
  }
  // Returns the untrimmed message, as the trimmed copy serves only for matching.
  return message;
}

std::vector<std::string> coreWarnings(const Strings& strings, const JsonObject& solution) {
  std::vector<std::string> english;
  const Json* warnings = solution.find("warnings");
  if (warnings && warnings->isArray())
    for (const Json& w : warnings->asArray()) english.push_back(textForm(w));
  const Json* codes = solution.find("warningCodes");
  // With different lengths an index no longer ties a code to its warning, so nothing is
  // translated.
  if (!codes || !codes->isArray() || codes->asArray().size() != english.size()) return english;
  std::vector<std::string> out;
  JsonArray list = codes->asArray();
  // The fallback works for each warning, so one unknown code leaves the others translated.
  for (std::size_t i = 0; i < english.size(); ++i) out.push_back(warning(strings, list[i]).value_or(english[i]));
  return out;
}

}  // namespace app
