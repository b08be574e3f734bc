/*
 * Parses the line-based description into records of sets, parameters and outputs, then moves data
 * between these records and a workbook. Construction parses first, since parsing yields the path
 * of the workbook that is opened next. readXlsData has to run before an indexed element is written
 * to several cells, because it reads the sets whose cross product gives each output cell its
 * index. writeSolElemToXls then fills one range per call, and saveWorkbook ends the sequence. The
 * steps share lineNr_: the parser advances it, and later checks on sheets, sets and dimensions set
 * it back to the entry they refuse, so that error() names the right line.
 */
#include "pyModra/ModraXlsData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>

#include "base/paths.h"
#include "base/utf8.h"
#include "pyModra/ElementFamily.h"
#include "pyModra/ModraArgs.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraParameter.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/textTools.h"
#include "pyModra/xlsx/XlsxWorkbook.h"
#include "pyModra/xlsx/cellRange.h"

namespace pyModra {

// infoValue finds a name here and takes the entry at the same index of MODRA_ATTRIBUTES:
// "objStatus" at index 3 leads to "solution.status". An entry added or moved in one list needs the
// same change in the other.
const std::vector<std::string> XLS_DAT_ATTRIBUTES = {"objName",  "objSense", "objValue", "objStatus",
                                                     "nrOfVars", "nrOfCons", "solver",   "solverMsg"};
// infoValue compares these texts in turn and answers with the solver message when none of the
// others matched, so a new entry needs a branch of its own there.
const std::vector<std::string> MODRA_ATTRIBUTES = {"objectiveName",   "objectiveSense", "solution.value",
                                                   "solution.status", "nrOfVariables",  "nrOfConstraints",
                                                   "solver",          "solverMessage"};

namespace {

// The state before the first header. handleEntry still splits an entry met in this state, so one
// without brackets is refused, but it records nothing.
constexpr int kNoSection = 0;
constexpr int kSource = 1;
constexpr int kInput = 2;
constexpr int kOutput = 3;

// The endings allowed after the last dot of an output entry. fieldValue tests for each but
// "marginal", which it returns when no other matched; a new type needs a branch there.
const std::vector<std::string> kOutputTypes = {"name", "activity", "type", "lowerBound", "upperBound", "marginal"};

// The tests compare this text character by character, so a change here has to be made there too.
const char* const kIncomplete = "inclomplete entry imbedded in < and >  or [ and ]";

// Returns an owning copy, so the result may outlive the string that s looks into.
std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

// substr shortens the count to what s holds, so a text shorter than head just compares unequal
// instead of throwing.
bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The value of an entry: "Sheet!A1:B2" names its sheet, "A1:B2" does not.
std::pair<std::optional<std::string>, std::string> splitSheet(const std::string& value) {
  // The last '!' separates, so a sheet name may hold one itself: "A!B!C1" gives the sheet "A!B"
  // and the range "C1".
  const std::size_t bang = value.rfind('!');
  if (bang == std::string::npos) return {std::nullopt, value};
  return {trimmed(std::string_view(value).substr(0, bang)), trimmed(std::string_view(value).substr(bang + 1))};
}

// Cuts the index part off an entry name: "c[I, T]" becomes "c".
std::string beforeBracket(const std::string& name) {
  const std::size_t bracket = name.find('[');
  return bracket == std::string::npos ? trimmed(name) : trimmed(std::string_view(name).substr(0, bracket));
}

// Works on code points, because a no-break space takes two bytes in UTF-8 and a test of single
// bytes would not recognise it.
bool hasUnicodeSpace(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t cp = 0;
    std::size_t length = 1;
    // A byte that begins no valid sequence is stepped over alone, so the loop still advances on
    // malformed text.
    if (!base::decodeUtf8(s, pos, &cp, &length)) {
      ++pos;
      continue;
    }
    if (text::isUnicodeSpace(cp)) return true;
    pos += length;
  }
  return false;
}

// A value as it is printed inside a tuple or list ('a' for a text).
std::string innerText(const base::Json& v) {
  // Prints v as the only member of a list and removes the list's two brackets, which leaves the
  // quoted form of a text.
  const std::string s = base::textOf(base::Json::array({v}));
  return s.substr(1, s.size() - 2);
}

// Gives the form used in the whitespace message, such as ('x', 'y z'). A single member keeps a
// comma behind it, ('x',), as Python prints a tuple.
std::string tupleText(const base::Json& tuple) {
  std::string out = "(";
  for (std::size_t i = 0; i < tuple.size(); ++i) out += (i > 0 ? ", " : "") + innerText(tuple[i]);
  return out + (tuple.size() == 1 ? ",)" : ")");
}

// Takes \n, \r and \r\n each as one line end, so the lines count the same whichever the file uses.
// Empty lines are kept because they count too: "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is emptied before the next line is
      // collected.
      line.clear();
      // Steps over the \n of a \r\n pair; otherwise each pair would add an empty line and later
      // errors would name a line too far down.
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Delivers a last line that has no line end, while a file that does end in one gets no extra
  // empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// NaN and the infinities of a numeric field are written as texts.
base::Json special(const base::Json& v) {
  // Integers, texts and null pass unchanged; only reals can be NaN or infinite.
  if (!v.is_number_float()) return v;
  const double d = v.get<double>();
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  return v;
}

// outType has to be one of kOutputTypes, which outputNameType has checked for parsed entries. Any
// other text would be answered with the marginal.
base::Json fieldValue(const ModraSolElement& e, const std::string& outType) {
  if (outType == "name") return e.name();
  if (outType == "type") return e.type();
  if (outType == "activity") return special(e.activityValue());
  if (outType == "lowerBound") return special(e.lowerBound());
  if (outType == "upperBound") return special(e.upperBound());
  return special(e.marginal());
}

}  // namespace

InputSet::InputSet(std::string name_, int rank_, const std::string& cellRange_, int lineNr_)
    : name(std::move(name_)), rank(rank_), lineNr(lineNr_) {
  // One split fills both members. sheet stays empty if the value names none, and sheetOf puts the
  // default in its place when the range is read.
  std::tie(sheet, cellRange) = splitSheet(cellRange_);
}

InputParameter::InputParameter(const std::string& name_, std::vector<std::string> defSets,
                               const std::string& cellRange_, int lineNr_)
    : name(beforeBracket(name_)), sets(std::move(defSets)), lineNr(lineNr_) {
  std::tie(sheet, cellRange) = splitSheet(cellRange_);
}

OutputElement::OutputElement(const std::string& name_, std::vector<std::string> defSets, const std::string& cellRange_,
                             std::string outType_, std::optional<std::string> sheet_, int lineNr_)
    : name(beforeBracket(name_)), sets(std::move(defSets)), lineNr(lineNr_), outType(std::move(outType_)) {
  std::optional<std::string> own;
  std::tie(own, cellRange) = splitSheet(cellRange_);
  // A sheet written in the range wins over the one passed in. With the default "Other",
  // "Here!B2:C9" goes to "Here" and "B2:C9" to "Other".
  sheet = own ? own : std::move(sheet_);
}

// --- the description ----------------------------------------------------------

ModraXlsData::ModraXlsData(std::optional<std::string> modraXlsDataFile, std::shared_ptr<ModraArgs> modraArgs,
                           xlsx::WorkbookOpener opener)
    : modraXlsDataFile_(std::move(modraXlsDataFile)) {
  // Has to run before the tests below: xlsFile_ is filled by an entry of the description. It also
  // throws when modraXlsDataFile_ is empty, so the message below may dereference that.
  readModraXlsFile();
  std::error_code ec;
  if (!xlsFile_) {
    throw ModraException("ModraXlsData file <" + *modraXlsDataFile_ +
                         "> names no Excel file (an entry %file < ... > in the section @source)");
  }
  // handleEntry has checked only that the path exists. A folder passes there and is refused here.
  if (!std::filesystem::is_regular_file(*xlsFile_, ec)) {
    throw ModraException("Excel file <" + *xlsFile_ + "> cannot be found");
  }
  // The workbook is served by the file itself: there is no interface to load.
  wb_ = opener ? opener(*xlsFile_) : xlsx::XlsxWorkbook::open(*xlsFile_);
  // Kept as a member and extended when writing adds a sheet, so the later sheet checks search this
  // list.
  sheetNames_ = wb_->sheetNames();
  modraArgs_ = std::move(modraArgs);
}

ModraXlsData::~ModraXlsData() = default;

// Reports the current value of lineNr_. Code that runs after parsing therefore has to set it to
// the line of its own entry before calling this.
void ModraXlsData::error(const std::string& msg) const {
  throw ModraException("Error in ModraXlsData file <" + modraXlsDataFile_.value_or("None") + "> in line <" +
                       std::to_string(lineNr_) + "> " + msg);
}

// Walks through the file once and carries the section from line to line. A line that opens with
// neither a known header nor '%' is a note: it is counted and skipped.
void ModraXlsData::readModraXlsFile() {
  if (!modraXlsDataFile_) throw ModraException("No ModraXlsData file has been specified");
  const std::string& name = *modraXlsDataFile_;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    throw ModraException("ModraXlsData file <" + name + "> cannot be found");
  }
  std::string content;
  try {
    content = base::readFile(name);
  } catch (const std::exception&) {
    throw ModraException("IO error for ModraXlsData file <" + name + ">");
  }
  // Tests the whole content before any line is parsed, so one bad byte anywhere refuses the file,
  // and the message names no line.
  if (!text::isValidUtf8(content)) throw ModraException("IO error for ModraXlsData file <" + name + ">");

  int section = kNoSection;
  for (const std::string& raw : splitLines(content)) {
    // Counted before the line is looked at, so blank lines and notes count and the first line is
    // 1.
    ++lineNr_;
    std::string_view line = raw;
    // Strips leading white space by code point, so an indented header or entry is still
    // recognised.
    while (!line.empty()) {
      char32_t cp = 0;
      std::size_t length = 1;
      if (!base::decodeUtf8(line, 0, &cp, &length) || !text::isUnicodeSpace(cp)) break;
      line.remove_prefix(length);
    }
    // Only the beginning is compared, so "@inputs and more" opens the input section as well.
    // Headers may return in any order; each one simply switches the section.
    if (startsWith(line, "@source")) {
      section = kSource;
    } else if (startsWith(line, "@input")) {
      section = kInput;
    } else if (startsWith(line, "@output")) {
      section = kOutput;
    } else if (startsWith(line, "%")) {
      handleEntry(section, std::string(line));
    }
  }
}

// Turns one '%' line into a record or a setting. The split comes before the section is looked at,
// so an entry without brackets fails even above the first header.
void ModraXlsData::handleEntry(int section, const std::string& line) {
  auto [namePart, value] = splitNameVal(line);
  // namePart holds at least the '%', as line starts with it and any '<' comes later. The rest is
  // not trimmed again: "% file" leaves " file", which matches no known entry.
  const std::string name = namePart.substr(1);
  if (section == kSource) {
    if (startsWith(name, "file")) {
      const std::string path = xlsFilePath(value);
      std::error_code ec;
      // Checked for each file entry on its own line, although a later entry replaces the path of
      // an earlier one.
      if (!std::filesystem::exists(path, ec)) error("Can't find Excel file <" + path + ">");
      xlsFile_ = path;
      xlsFileLineNr_ = lineNr_;
    } else if (startsWith(name, "sheet")) {
      // Output entries copy this value when they are recorded, so it serves those below it. Input
      // ranges look it up only when they are read, so for them the last sheet entry of the
      // description counts.
      activeSheet_ = value;
      activeSheetLineNr_ = lineNr_;
    } else {
      error("Unknown entry in meta section <" + name + ">");
    }
  } else if (section == kInput) {
    const std::size_t setWord = name.find(" set");
    if (setWord != std::string::npos) {
      const std::string setName = trimmed(std::string_view(name).substr(0, setWord));
      const int rank = name.find('[') == std::string::npos ? 1 : rankOfSet(name);
      InputSet entry(setName, rank, value, lineNr_);
      const auto it = std::find_if(inputSetList_.begin(), inputSetList_.end(),
                                   [&](const InputSet& s) { return s.name == setName; });
      // A name entered again replaces its record where it stands. Names stay unique and keep the
      // place of their first entry.
      if (it != inputSetList_.end()) {
        *it = std::move(entry);
      } else {
        inputSetList_.push_back(std::move(entry));
      }
    } else {
      // A set has to be entered above the parameters that use it, since checkDefined sees only
      // what has been recorded so far.
      std::vector<std::string> sets = defSets(name);
      checkDefined(sets);
      inputParList_.emplace_back(name, std::move(sets), value, lineNr_);
    }
  } else if (section == kOutput) {
    // Info names are matched whole and with their case. "objname" does not match, is then taken
    // for a variable, and fails there for want of an output type.
    if (std::find(XLS_DAT_ATTRIBUTES.begin(), XLS_DAT_ATTRIBUTES.end(), name) != XLS_DAT_ATTRIBUTES.end()) {
      outputList_.emplace_back(name, std::vector<std::string>{}, value, "info", activeSheet_, lineNr_);
    } else {
      // The type comes off first, so that defSets and the record see "x[I,J]" and not
      // "x[I,J].activity".
      auto [elementName, outType] = outputNameType(name);
      std::vector<std::string> sets = defSets(elementName);
      checkDefined(sets);
      outputList_.emplace_back(elementName, std::move(sets), value, outType, activeSheet_, lineNr_);
    }
  }
}

// Splits at the last closing bracket and the nearest opening one before it; text behind the
// closing bracket is dropped. "%sheet <Data> <Other>" gives the name "%sheet <Data>" and the value
// "Other".
std::pair<std::string, std::string> ModraXlsData::splitNameVal(const std::string& valString,
                                                               const std::string& valType) {
  char open = 0, close = 0;
  if (valType == "val") {
    open = '<';
    close = '>';
  } else if (valType == "set") {
    open = '[';
    close = ']';
  } else {
    throw ModraException("Internal error: wrong type in __contenVal <" + valType + ">");
  }
  const std::size_t end = valString.rfind(close);
  // Searches to the left of the closing bracket only, so "> A2:A9 <" finds no opening one and is
  // refused.
  const std::size_t start = end == std::string::npos ? std::string::npos : valString.rfind(open, end);
  if (start == std::string::npos) error(kIncomplete);
  return {trimmed(std::string_view(valString).substr(0, start)),
          trimmed(std::string_view(valString).substr(start + 1, end - start - 1))};
}

// Accepts decimal digits only: "007" gives 7 and "0" gives 0, while "-1", "x" and an empty pair
// are refused.
int ModraXlsData::rankOfSet(const std::string& valString) {
  if (valString.find('[') == std::string::npos) return 1;
  const std::string content = splitNameVal(valString, "set").second;
  if (content.empty() || content.find_first_not_of("0123456789") != std::string::npos) error("wrong rank of the set");
  long long rank = 0;
  for (const char c : content) {
    rank = rank * 10 + (c - '0');
    // Tested after each digit, so rank stays close to the int limit and the next multiplication
    // cannot overflow, however many digits follow.
    if (rank > std::numeric_limits<int>::max()) error("wrong rank of the set");
  }
  return static_cast<int>(rank);
}

// Cuts the bracket content at its commas and trims the parts: "c[I, T]" gives "I" and "T". Without
// a bracket there are no sets, but the empty pair in "c[]" gives one empty name, which
// checkDefined then looks up like any other.
std::vector<std::string> ModraXlsData::defSets(const std::string& valString) {
  std::vector<std::string> sets;
  if (valString.find('[') == std::string::npos) return sets;
  const std::string content = splitNameVal(valString, "set").second;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = content.find(',', start);
    sets.push_back(trimmed(
        std::string_view(content).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sets;
}

// Cuts at the last dot, so a name may hold dots itself: "x.y.activity" is the activity of "x.y".
std::pair<std::string, std::string> ModraXlsData::outputNameType(const std::string& valString) {
  const std::size_t dot = valString.rfind('.');
  if (dot == std::string::npos) error("wrong output type ");
  std::string type = valString.substr(dot + 1);
  if (std::find(kOutputTypes.begin(), kOutputTypes.end(), type) == kOutputTypes.end()) error("wrong output type ");
  return {valString.substr(0, dot), std::move(type)};
}

// Ensures that each set name in a parameter or output record also stands in inputSetList_.
// readParameters and prepareIndices rely on this when they use their lookup in setList_ without
// testing for end().
void ModraXlsData::checkDefined(const std::vector<std::string>& sets) {
  for (const auto& set : sets) {
    const bool known =
        std::any_of(inputSetList_.begin(), inputSetList_.end(), [&](const InputSet& s) { return s.name == set; });
    if (!known) error(" set <" + set + "> not defined  ");
  }
}

// Looks beside the description file first and in the working directory only if nothing exists
// there. If neither place has the file, the joined path is returned, so the refusal names the
// folder of the description.
std::string ModraXlsData::xlsFilePath(const std::string& fName) const {
  if (!fName.empty() && fName.front() == '/') return fName;
  const std::string candidate = (std::filesystem::path(*modraXlsDataFile_).parent_path() / fName).string();
  std::error_code ec;
  if (!std::filesystem::exists(candidate, ec) && std::filesystem::exists(fName, ec)) return fName;
  return candidate;
}

// --- reading ------------------------------------------------------------------

std::string ModraXlsData::sheetOf(const std::optional<std::string>& sheet, int lineNr) {
  // Needs activeSheet_ to have a value, which readXlsData sees to before it calls readSets and
  // readParameters.
  if (!sheet) return *activeSheet_;
  if (std::find(sheetNames_.begin(), sheetNames_.end(), *sheet) == sheetNames_.end()) {
    // Parsing has left lineNr_ at the end of the description, so it is moved back to the entry
    // that names the sheet.
    lineNr_ = lineNr;
    error("Unknown sheet <" + *sheet + "> in Excel file <" + *xlsFile_ + ">");
  }
  return *sheet;
}

std::pair<std::vector<ModraSetPtr>, std::vector<ModraParameterPtr>> ModraXlsData::readXlsData() {
  try {
    // Without modraArgs_ the run counts as not silent.
    if (!modraArgs_ || !modraArgs_->isSilent()) {
      std::cout << "MODRA: Reading data from Excel file <" << *xlsFile_ << ">" << std::endl;
    }
    if (activeSheet_ && !activeSheet_->empty()) {
      if (std::find(sheetNames_.begin(), sheetNames_.end(), *activeSheet_) == sheetNames_.end()) {
        lineNr_ = activeSheetLineNr_;
        error("Unknown sheet <" + *activeSheet_ + "> in Excel file <" + *xlsFile_ + ">");
      }
    } else {
      // No sheet entry, or an empty one, selects the first sheet of the workbook. The choice is
      // stored, so writing uses the same default later.
      activeSheet_ = sheetNames_.front();
    }
    // The sets come first, as the other two steps look them up in setList_.
    readSets();
    readParameters();
    prepareIndices();
    // The sheets parsed for reading are not kept through the solve.
    wb_->doneReading();
  } catch (const ModraException& e) {
    throw ModraException(e.msg());
  } catch (const std::exception& e) {
    // Other exceptions, such as the one for a malformed range, are turned into ModraException too,
    // so a caller has one type to catch.
    throw ModraException("Something went wrong while reading <" + xlsFile_.value_or("") + "> : " + e.what());
  }
  std::vector<ModraSetPtr> sets;
  // The caller shares these sets with setList_; they are not copied.
  for (const auto& [name, set] : setList_) sets.push_back(set);
  return {std::move(sets), parameterList_};
}

void ModraXlsData::readSets() {
  for (const InputSet& entry : inputSetList_) {
    auto set = std::make_shared<ModraSet>(entry.name, entry.rank);
    const std::string sheet = sheetOf(entry.sheet, entry.lineNr);
    // setValues comes before the loop below, which checks the elements as the set has formed them,
    // not the raw cells.
    set->setValues(wb_->readRange(sheet, entry.cellRange));
    // Moves lineNr_ only when an entry is refused, so after a successful read it still stands at
    // the last line of the description.
    const auto fail = [&](const std::string& msg) {
      lineNr_ = entry.lineNr;
      error("set <" + entry.name + ">: " + msg);
    };
    for (const auto& element : set->valueList()) {
      if (element.is_array()) {
        for (const auto& index : element) {
          // Each index of a tuple is tested alone, but the message shows the whole tuple so that
          // it can be found in the sheet.
          if (hasUnicodeSpace(base::textOf(index))) fail("index <" + tupleText(element) + "> contains whitespaces.");
        }
      } else if (element.is_null() || (element.is_string() && element.get_ref<const std::string&>().empty())) {
        // Only null, as a blank cell gives it, and the empty text count as empty; the number 0 is
        // a valid index.
        fail("one of the indices are empty.");
      } else if (hasUnicodeSpace(base::textOf(element))) {
        fail("index <" + base::textOf(element) + "> contains whitespaces.");
      }
    }
    const auto it =
        std::find_if(setList_.begin(), setList_.end(), [&](const auto& s) { return s.first == entry.name; });
    // Replacing in place keeps one set per name, since the lookups by name stop at the first
    // match.
    if (it != setList_.end()) {
      it->second = set;
    } else {
      setList_.emplace_back(entry.name, set);
    }
    std::cout << "     Set <" << entry.name << "> has been read" << std::endl;
  }
}

void ModraXlsData::readParameters() {
  for (const InputParameter& entry : inputParList_) {
    std::vector<ModraSetPtr> sets;
    for (const auto& name : entry.sets) {
      const auto it = std::find_if(setList_.begin(), setList_.end(), [&](const auto& s) { return s.first == name; });
      // The lookup finds its set: checkDefined accepted the name while parsing, and readSets has
      // stored a set for each recorded entry.
      sets.push_back(it->second);
    }
    // The number of values the sets call for. Sets of 3 and 2 elements need 6, whether the range
    // is a 3 by 2 block or a single row.
    const std::int64_t expected = combinationCount(sets);
    auto parameter = std::make_shared<ModraParameter>(entry.name, sets);
    const std::string sheet = sheetOf(entry.sheet, entry.lineNr);
    parameter->setValues(wb_->readRange(sheet, entry.cellRange));
    if (parameter->len() != expected) {
      lineNr_ = entry.lineNr;
      error("Dimension of the parameter <" + entry.name + "> does not fit the dimension of its set(s) ");
    }
    parameterList_.push_back(parameter);
    std::cout << "     Parameter <" << entry.name << "> has been read" << std::endl;
  }
}

// Builds the cross product of an element's sets with the last set running fastest; writeElement
// fills the range in this order. I = {i1, i2} and J = {j1, j2, j3} give [i1,j1], [i1,j2], [i1,j3],
// [i2,j1] and so on.
void ModraXlsData::prepareIndices() {
  for (OutputElement& element : outputList_) {
    if (element.outType == "info") continue;
    // Counted first: a few sets of some thousand elements each would otherwise make
    // more combinations than memory holds.
    std::int64_t count = 1;
    for (const auto& setName : element.sets) {
      const auto it = std::find_if(setList_.begin(), setList_.end(), [&](const auto& s) { return s.first == setName; });
      const std::int64_t len = it->second->len();
      // Divides instead of multiplying, so count cannot overflow before the limit is noticed. For
      // two sets of 4000 and a limit of 10000000, the second round compares 4000 with 10000000 /
      // 4000 = 2500 and stops. len > 0 guards against dividing by zero for an empty set.
      if (len > 0 && count > xlsx::kMaxRangeCells / len) {
        element.beyondAnyRange = true;
        break;
      }
      count *= len;
    }
    if (element.beyondAnyRange) continue;
    std::vector<base::Json> combinations;
    bool first = true;
    for (const auto& setName : element.sets) {
      if (!combinations.empty()) first = false;
      const auto it = std::find_if(setList_.begin(), setList_.end(), [&](const auto& s) { return s.first == setName; });
      const base::Json values = it->second->values();
      // Takes the combination by value, so each call extends a copy of its own. A tuple is spread
      // out: ["a", 1.0] followed by "x" gives the flat key ["a", 1.0, "x"].
      const auto extend = [](base::Json combination, const base::Json& member) {
        if (member.is_array()) {
          for (const auto& index : member) combination.push_back(index);
        } else {
          combination.push_back(member);
        }
        return combination;
      };
      // The members of the first set each start a combination; every later set multiplies the
      // combinations made so far.
      if (first) {
        for (const auto& member : values) combinations.push_back(extend(base::Json::array(), member));
      } else {
        std::vector<base::Json> next;
        next.reserve(combinations.size() * values.size());
        for (const auto& combination : combinations) {
          for (const auto& member : values) next.push_back(extend(combination, member));
        }
        combinations = std::move(next);
      }
    }
    // Stays empty for an element without sets, which writeElement puts into a single cell without
    // looking at indices.
    element.indices = std::move(combinations);
  }
}

// --- writing ------------------------------------------------------------------

base::Json ModraXlsData::infoValue(const std::string& name, const ModraSolutions& sol) {
  const auto it = std::find(XLS_DAT_ATTRIBUTES.begin(), XLS_DAT_ATTRIBUTES.end(), name);
  if (it == XLS_DAT_ATTRIBUTES.end()) error("Internal error while accessing attribute <" + name + ">");
  const std::string& path = MODRA_ATTRIBUTES[static_cast<std::size_t>(it - XLS_DAT_ATTRIBUTES.begin())];
  if (path == "objectiveName") return sol.objectiveName();
  if (path == "objectiveSense") return sol.objectiveSense();
  if (path == "solution.value") return sol.solution()->value();
  if (path == "solution.status") return sol.solution()->status();
  if (path == "nrOfVariables") return sol.nrOfVariables();
  if (path == "nrOfConstraints") return sol.nrOfConstraints();
  if (path == "solver") return sol.solver();
  // The name was found in the list and the seven other attributes are ruled out, so only
  // "solverMessage" is left.
  return sol.solverMessage();
}

void ModraXlsData::writeSolElemToXls(const SolElemData& solElem, std::size_t idx, const ModraSolutions& sol) {
  try {
    // at() throws for a position past the end, and the handler below turns that into a
    // ModraException.
    const OutputElement& element = outputList_.at(idx);
    std::string sheet;
    if (element.sheet) {
      sheet = *element.sheet;
      if (std::find(sheetNames_.begin(), sheetNames_.end(), sheet) == sheetNames_.end()) {
        wb_->addSheet(sheet);
        // Recorded only after addSheet has succeeded, so a name it refuses is not taken for an
        // existing sheet the next time.
        sheetNames_.push_back(sheet);
      }
    } else {
      // An element without a sheet of its own goes to the default sheet of reading.
      sheet = activeSheet_ && !activeSheet_->empty() ? *activeSheet_ : sheetNames_.front();
    }
    if (element.outType == "info") {
      wb_->writeRange(sheet, element.cellRange, infoValue(element.name, sol));
    } else {
      writeElement(element, solElem, sheet);
    }
    std::cout << "     <" << element.name << "." << element.outType << "> has been written" << std::endl;
  } catch (const ModraException& e) {
    throw ModraException(e.msg());
  } catch (const std::exception& e) {
    throw ModraException("Something went wrong while writing <" + xlsFile_.value_or("") + "> : " + e.what());
  }
}

// Builds the complete block in memory and hands it over in one call at the end, so an index that
// is not found leaves the range untouched.
void ModraXlsData::writeElement(const OutputElement& element, const SolElemData& solElem, const std::string& sheet) {
  try {
    const xlsx::RangeSize size = wb_->rangeSize(element.cellRange);
    const auto* family = std::get_if<std::shared_ptr<ElementFamily>>(&solElem);
    const auto* single = std::get_if<std::shared_ptr<ModraSolElement>>(&solElem);
    // An empty variant or a null pointer counts as one here, and the null test for a single cell
    // refuses it.
    const std::int64_t count = family != nullptr && *family ? static_cast<std::int64_t>((*family)->size()) : 1;
    const std::int64_t cells = static_cast<std::int64_t>(size.rows) * size.cols;
    // Compares the number of cells and not the shape: six values fit 2 by 3, 3 by 2 or a single
    // row.
    if (count != cells) {
      lineNr_ = element.lineNr;
      error("Wrong dimension of variable or constraint <" + element.name + "> in comparison to cellRange <" +
            element.cellRange + ">");
    }
    // One cell takes the only element there is, without a key lookup. The count is known to be 1
    // here, so a family has one entry and front() is valid.
    if (size.rows == 1 && size.cols == 1) {
      std::shared_ptr<ModraSolElement> e;
      if (family != nullptr && *family) {
        e = (*family)->entries().front().second;
      } else if (single != nullptr) {
        e = *single;
      }
      if (!e) throw std::out_of_range("there is no solution element");
      wb_->writeRange(sheet, element.cellRange, fieldValue(*e, element.outType));
      return;
    }
    if (element.beyondAnyRange) {
      throw std::out_of_range("its sets give more index combinations than the " + std::to_string(xlsx::kMaxRangeCells) +
                              " cells that a range can hold");
    }
    // Reached with a family only: a single element counts one cell.
    const ElementFamily& elements = **family;
    const auto rows = static_cast<std::size_t>(size.rows);
    const auto cols = static_cast<std::size_t>(size.cols);
    base::Json block = base::Json::array();
    // A range of one row is handed over as a flat list, any other as a list of rows, even if it
    // has a single column. Cells start at 0 and keep it when there are fewer combinations than
    // cells.
    if (rows == 1) {
      block.get_ref<base::Json::array_t&>().assign(cols, 0);
    } else {
      for (std::size_t r = 0; r < rows; ++r) block.push_back(base::Json(base::Json::array_t(cols, 0)));
    }
    for (std::size_t i = 0; i < element.indices.size(); ++i) {
      const base::Json& combination = element.indices[i];
      // Over a single index the family is keyed by the bare value, 1 and not [1].
      const base::Json key = combination.size() == 1 ? combination[0] : combination;
      const std::shared_ptr<ModraSolElement> e = elements.find(key);
      if (!e) throw std::out_of_range("the solution has no element of the index " + base::textOf(key));
      const base::Json value = fieldValue(*e, element.outType);
      // Fills row by row. With three columns, i = 4 gives row 4 / 3 = 1 and column 4 - 1 * 3 = 1.
      // In a single row or column, i itself is the position.
      const std::size_t r = rows == 1 ? 0 : (cols == 1 ? i : i / cols);
      const std::size_t c = rows == 1 ? i : (cols == 1 ? 0 : i - r * cols);
      // The test above compared the size of the family with the range, whereas this loop follows
      // the combinations. A set with repeated members can give more of those than there are cells.
      if (r >= rows || c >= cols) {
        throw std::out_of_range("the combination " + std::to_string(i + 1) + " " + base::textOf(key) +
                                " lies beyond the " + std::to_string(rows * cols) + " cells of the range");
      }
      (rows == 1 ? block[c] : block[r][c]) = value;
    }
    wb_->writeRange(sheet, element.cellRange, block);
  } catch (const ModraException&) {
    // Lets the dimension error pass as it is, while the handler below adds the element's name to
    // the text of other exceptions.
    throw;
  } catch (const std::exception& e) {
    throw ModraException("Internal error while accessing variable or constraint <" + element.name + "> : " + e.what());
  }
}

void ModraXlsData::saveWorkbook() {
  try {
    wb_->save();
  } catch (const ModraException&) {
    throw;
  } catch (const std::exception& e) {
    throw ModraException("Something went wrong while writing <" + xlsFile_.value_or("") + "> : " + e.what());
  }
}

}  // namespace pyModra
