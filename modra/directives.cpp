/*
 * Reads the "#@" lines of a model text into a Directives value, and later combines that value with
 * the scalars of a data text into a DirectiveChoice. Reading needs no data: a malformed directive
 * becomes an error message with its file and line, and reading goes on with the next line.
 * Applying looks up each condition's parameter by name; one without a value gives a warning and
 * leaves the model as written. The names chosen as integer are then meant for makeInteger, which
 * changes the columns of the generated problem.
 */
#include "modra/directives.h"

#include <sstream>

namespace modra {

namespace {

constexpr const char* kModule = "directives";

// Splits at any run of whitespace, so a blank text gives no words and a carriage return at the end
// of a line is dropped. Quotes mean nothing here, hence a value containing a blank cannot be
// written in a directive.
std::vector<std::string> words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

// Splits at the first '=', so "a=b=c" gives "a" and "b=c". Both sides must be non-empty; on false,
// left and right are left as they were.
bool splitPair(const std::string& word, std::string& left, std::string& right) {
  auto eq = word.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) return false;
  left = word.substr(0, eq);
  right = word.substr(eq + 1);
  return true;
}

// cbc's cut generators, by the names of their options without "Cuts".
constexpr const char* kCutGenerators[] = {
    "clique",  "flowCover",      "gomory",           "knapsack", "liftAndProject", "mixedIntegerRounding",
    "probing", "reduceAndSplit", "residualCapacity", "twoMir",   "zeroHalf"};

// The spelling must match exactly, including case: "gomory" is known, "gomoryCuts" is not.
bool isCutGenerator(const std::string& name) {
  for (const char* known : kCutGenerators)
    if (name == known) return true;
  return false;
}

}  // namespace

Directives readDirectives(std::string_view modelText, const std::string& fileName, std::vector<Message>& messages) {
  Directives result;
  int lineNo = 0;
  std::size_t start = 0;
  // With <=, a text ending in a line feed gets one more, empty line, which is skipped below. After
  // the last line start is size + 1, which ends the loop.
  while (start <= modelText.size()) {
    std::size_t end = modelText.find('\n', start);
    if (end == std::string_view::npos) end = modelText.size();
    std::string_view line = modelText.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::size_t first = line.find_first_not_of(" \t");
    // A directive must be the first thing on its line after blanks and tabs; "#@" further along in
    // a comment is ignored.
    if (first == std::string_view::npos || line.substr(first, 2) != "#@") continue;
    std::vector<std::string> w = words(line.substr(first + 2));
    std::string location = fileName + ":" + std::to_string(lineNo);
    auto fault = [&](const std::string& text) { messages.push_back(errorMessage(kModule, location, text)); };
    if (w.empty()) {
      messages.push_back(warningMessage(kModule, location, "empty directive ignored"));
    } else if (w[0] == "sense-param") {
      if (w.size() < 3) {
        fault("#@sense-param needs a parameter and at least one value=minimize or value=maximize");
        continue;
      }
      SenseParam sense{w[1], {}, location};
      // A continue inside the inner loop would only go on to the next word, so this flag carries
      // the failure out to drop the whole directive.
      bool ok = true;
      for (std::size_t i = 2; i < w.size(); ++i) {
        std::string value, word;
        if (!splitPair(w[i], value, word) || (word != "minimize" && word != "maximize")) {
          fault("#@sense-param: '" + w[i] + "' is not value=minimize or value=maximize");
          ok = false;
          break;
        }
        sense.choices.emplace_back(value, word == "maximize");
      }
      if (!ok) continue;
      // The repetition is reported as an error, and the later directive replaces the earlier one.
      if (result.senseParam) fault("#@sense-param given twice");
      result.senseParam = std::move(sense);
    } else if (w[0] == "relax-when") {
      std::string param, value;
      if (w.size() != 2 || !splitPair(w[1], param, value)) {
        fault("#@relax-when needs one parameter=value");
        continue;
      }
      if (result.relaxWhen) fault("#@relax-when given twice");
      result.relaxWhen = RelaxWhen{param, value, location};
    } else if (w[0] == "display") {
      // "nonzero" is a mark only as the last word. In "#@display nonzero" it is taken as the mark,
      // which leaves last at 1 and so no name to list.
      bool nonzero = w.size() > 1 && w.back() == "nonzero";
      std::size_t last = w.size() - (nonzero ? 1 : 0);
      if (last < 2) {
        fault("#@display needs at least one name");
        continue;
      }
      // Names from several display directives add up; for a name given again, the later mark
      // holds.
      for (std::size_t i = 1; i < last; ++i) result.display[w[i]] = nonzero;
    } else if (w[0] == "arc-sets") {
      if (w.size() != 4) {
        fault("#@arc-sets needs a set of arcs and the names of its two set arrays");
        continue;
      }
      result.arcSets.push_back(ArcSets{w[1], w[2], w[3], location});
    } else if (w[0] == "integer-when") {
      std::string param, value;
      if (w.size() < 3 || !splitPair(w[1], param, value)) {
        fault("#@integer-when needs one parameter=value and at least one variable");
        continue;
      }
      result.integerWhen.push_back(IntegerWhen{param, value, {w.begin() + 2, w.end()}, location});
    } else if (w[0] == "cuts-off") {
      CutsOff cuts{{}, std::nullopt, location};
      std::size_t last = w.size();
      // The condition is recognized by "when" as the last word but one, and is cut off before the
      // names are counted. "#@cuts-off when a=1" has 3 words, so last drops to 1 and the directive
      // is refused for lack of a name.
      if (last >= 3 && w[last - 2] == "when") {
        std::string param, value;
        if (!splitPair(w[last - 1], param, value)) {
          fault("#@cuts-off: 'when' needs one parameter=value");
          continue;
        }
        cuts.when.emplace(param, value);
        last -= 2;
      }
      if (last < 2) {
        fault("#@cuts-off needs at least one cut generator");
        continue;
      }
      bool ok = true;
      // Stops at the first unknown name, so one directive gives one message. That name still
      // enters cuts.names, but cuts is dropped when ok is false.
      for (std::size_t i = 1; i < last && ok; ++i) {
        ok = isCutGenerator(w[i]);
        if (!ok) fault("#@cuts-off: '" + w[i] + "' is no cut generator of the solver");
        cuts.names.push_back(w[i]);
      }
      if (!ok) continue;
      if (result.cutsOff) fault("#@cuts-off given twice");
      result.cutsOff = std::move(cuts);
    } else if (w[0] == "primal-simplex") {
      if (w.size() != 1) fault("#@primal-simplex takes no arguments");
      result.primalSimplex = true;
    } else {
      messages.push_back(warningMessage(kModule, location, "unknown directive #@" + w[0] + " ignored"));
    }
  }
  return result;
}

// Reads its arguments and changes nothing but messages, so one Directives value can be applied to
// different data. Whatever no directive decides keeps its default in DirectiveChoice: no sense
// chosen, no relaxation, no integers, no cuts off.
DirectiveChoice applyDirectives(const Directives& directives, const std::map<std::string, DataValue>& scalars,
                                std::vector<Message>& messages) {
  DirectiveChoice choice;
  if (const auto& sense = directives.senseParam) {
    auto found = scalars.find(sense->param);
    if (found == scalars.end()) {
      messages.push_back(
          warningMessage(kModule, sense->location,
                         "parameter " + sense->param + " has no value in the data; the model's objective sense holds"));
    } else {
      // The first matching choice wins. Numbers match by value, so with "0=minimize" a data value
      // of 0.0 chooses minimize.
      for (const auto& [value, maximize] : sense->choices)
        if (valueMatches(found->second, value)) {
          choice.maximize = maximize;
          break;
        }
      // Asks whether a sense was chosen at all, not which: an optional holding false (minimize)
      // counts as chosen and gives no warning.
      if (!choice.maximize)
        messages.push_back(warningMessage(kModule, sense->location,
                                          "value " + found->second.text + " of " + sense->param +
                                              " chooses no sense; the model's objective sense holds"));
    }
  }
  if (const auto& relax = directives.relaxWhen) {
    auto found = scalars.find(relax->param);
    if (found == scalars.end()) {
      messages.push_back(warningMessage(kModule, relax->location,
                                        "parameter " + relax->param + " has no value in the data; no relaxation"));
    } else {
      choice.relax = valueMatches(found->second, relax->value);
    }
  }
  for (const IntegerWhen& integer : directives.integerWhen) {
    auto found = scalars.find(integer.param);
    if (found == scalars.end()) {
      messages.push_back(warningMessage(
          kModule, integer.location,
          "parameter " + integer.param + " has no value in the data; the variables " + "keep their kinds"));
    } else if (valueMatches(found->second, integer.value)) {
      // The set joins the names of all directives whose condition holds; a variable named in two
      // of them is entered once.
      choice.integer.insert(integer.names.begin(), integer.names.end());
    }
  }
  if (const auto& cuts = directives.cutsOff) {
    // Without a condition the cuts are off for any data. With one, both a different value and a
    // missing parameter keep them on, but only the missing parameter is worth a warning.
    bool off = true;
    if (cuts->when) {
      auto found = scalars.find(cuts->when->first);
      off = found != scalars.end() && valueMatches(found->second, cuts->when->second);
      if (found == scalars.end())
        messages.push_back(
            warningMessage(kModule, cuts->location,
                           "parameter " + cuts->when->first + " has no value in the data; the solver's cuts stay on"));
    }
    if (off) choice.cutsOff = cuts->names;
  }
  return choice;
}

// A column belongs to a variable by the part of its name before '[': "x[1,2]" belongs to x,
// "xy[1]" does not. A name without an index has no '[', so it is compared whole. Columns that are
// already integer or binary are left alone.
void makeInteger(const std::set<std::string>& names, Problem& problem) {
  if (names.empty()) return;
  for (Column& column : problem.columns) {
    if (column.type != 'C' || !names.count(column.name.substr(0, column.name.find('[')))) continue;
    // Bounds 0..1 give 'B', as does a column held at 0; 0..4 and -1..1 give 'I'. The bounds
    // themselves stay unchanged.
    column.type = column.lower >= 0 && column.upper <= 1 ? 'B' : 'I';
  }
}

}  // namespace modra
