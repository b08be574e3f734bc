#include "app/model/core_texts.h"

#include <regex>

#include "app/base/json_text.h"

namespace app {

namespace {

struct Pattern {
  std::regex regex;
  const char* key;
  const char* argument;  // the name of the first group, or nullptr
};

const std::vector<Pattern>& patterns() {
  using R = std::regex;
  static const std::vector<Pattern> table{
      {R("^solution has been found$", R::icase), "core.message.solution", nullptr},
      {R("^no solution has been found$", R::icase), "core.message.noSolution", nullptr},
      {R("^the solver process does not start$"), "core.message.noStart", nullptr},
      {R("^solver process has stopped unexpectedly$"), "core.message.stopped", nullptr},
      {R(R"(^time limit exceeded - the problem has been stopped after ([\d.]+)s$)"), "core.message.timeLimit",
       "seconds"},
      {R(R"(^Problem has been cancelled - the status has not been requested for more than ([\d.]+)s$)"),
       "core.message.notPolled", "seconds"},
      {R("^Problem has been cancelled$"), "core.message.cancelled", nullptr},
  };
  return table;
}

std::string trimmed(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string textForm(const Json& v) { return v.isString() ? v.asString() : plainText(v); }

// The translation of one element of "warningCodes", or none.
std::optional<std::string> warning(const Strings& strings, const Json& code) {
  if (!code.isObject()) return std::nullopt;
  JsonObject object = code.asObject();
  std::string key = "core.warning." + textForm(object.get("code"));
  if (!strings.has(key)) return std::nullopt;
  JsonObject args;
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
  std::string text = trimmed(message);
  for (const Pattern& p : patterns()) {
    std::smatch m;
    if (!std::regex_match(text, m, p.regex)) continue;
    JsonObject args;
    if (p.argument) args.set(p.argument, m[1].str());
    return strings.call(p.key, args);
  }
  return message;
}

std::vector<std::string> coreWarnings(const Strings& strings, const JsonObject& solution) {
  std::vector<std::string> english;
  const Json* warnings = solution.find("warnings");
  if (warnings && warnings->isArray())
    for (const Json& w : warnings->asArray()) english.push_back(textForm(w));
  const Json* codes = solution.find("warningCodes");
  if (!codes || !codes->isArray() || codes->asArray().size() != english.size()) return english;
  std::vector<std::string> out;
  JsonArray list = codes->asArray();
  for (std::size_t i = 0; i < english.size(); ++i) out.push_back(warning(strings, list[i]).value_or(english[i]));
  return out;
}

}  // namespace app
