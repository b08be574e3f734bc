/*
 * Turns the argument words into a CommandLine in one pass from left to right, then checks the
 * result as a whole. The branches of Parser::parse share the cursor pos_, which value and
 * followingWords move past the words they take. Rules that join several options wait until the
 * pass is over, so options may come in any order. Unknown options, keys and solvers only add a
 * warning, while a missing or malformed value throws UsageError.
 */
#include "modra/commandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace modra {

namespace {

constexpr const char* kModule = "command line";

// Solver names that select our solver (CBC, with CLP for LPs).
const std::set<std::string> kSolverNames{"highs", "cbc"};

// A time limit beyond this many seconds (about 31 years) is never reached, and the
// clocks of the run could not count to it: it is no limit at all.
constexpr double kLongestTimeLimit = 1e9;

// A lone "-" is no option word, so it counts as a plain argument or as a value.
bool isOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

double parseNumber(const std::string& key, const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so "5s" and "" fail, while "1e3" gives 1000. from_chars
  // also reads "inf" and "nan", which is why isfinite is tested.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
    throw UsageError("solver option " + key + ": '" + text + "' is not a number of at least 0");
  return value;
}

// Serves one parse only: the cursor is not reset and the result is moved out at the end.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine parse() {
    while (pos_ < args_.size()) {
      const std::string& word = args_[pos_++];
      if (word == "-h" || word == "-help" || word == "--help") {
        // Parsing goes on after the help option, so a malformed option beside it still throws.
        // Only the checks for missing files are skipped.
        line_.help = true;
      } else if (word == "-solution") {
        line_.solutionFile = value(word);
      } else if (word == "-mmsg") {
        line_.messagesFile = value(word);
      } else if (word == "-data-stdin") {
        line_.dataStdinName = value(word);
      } else if (word == "-filealias") {
        fileAlias(value(word));
      } else if (word == "-solver") {
        solver(value(word));
      } else if (word == "-opt") {
        solverOption();
      } else if (word == "-o-opt") {
        line_.optOut = value(word);
      } else if (word == "-o-pre") {
        line_.preOut = value(word);
      } else if (word == "-o-extern") {
        line_.externOut = value(word);
      } else if (word == "-modules") {
        line_.modules = value(word);
      } else if (word == "-no-warn-unused") {
        line_.noWarnUnused = true;
      } else if (word == "-i-opt") {
        line_.optIn = value(word);
      } else if (word == "-i-pre") {
        line_.preIn = value(word);
      } else if (word == "-i-extern") {
        line_.externIn = value(word);
      } else if (word == "-basename") {
        line_.baseName = value(word);
      } else if (word == "-mark-used") {
        // Takes every plain word up to the next option, so a model name placed right after these
        // words would be counted among them.
        line_.markUsed = followingWords();
      } else if (isOptionWord(word)) {
        unknownOption(word);
      } else if (line_.modelFile.empty()) {
        line_.modelFile = word;
      } else {
        warn("argument '" + word + "' ignored");
      }
    }
    // On a server the precompiled model stands for the model file.
    if (line_.modelFile.empty() && line_.preIn) line_.modelFile = *line_.preIn;
    // The three outputs go together: none or all. This is checked even when help is asked for.
    const bool someOut = line_.optOut || line_.preOut || line_.externOut;
    if (someOut && !(line_.optOut && line_.preOut && line_.externOut))
      throw UsageError("the precompile step needs -o-opt, -o-pre and -o-extern");
    if (!line_.help) {
      if (line_.modelFile.empty()) throw UsageError("no model file given");
      // A precompile step does not solve, so it may leave out -solution, but it still needs -mmsg.
      if (line_.solutionFile.empty() && !line_.precompile()) throw UsageError("no solution file given (-solution)");
      if (line_.messagesFile.empty()) throw UsageError("no messages file given (-mmsg)");
      if (line_.dataStdinName && !line_.fileAliases.empty())
        throw UsageError("-data-stdin and -filealias cannot be used together");
    }
    // A member is not moved by a plain return, so without std::move the whole result would be
    // copied.
    return std::move(line_);
  }

 private:
  // The next word is taken as it stands, even if it begins with "-". The reference points into
  // args_, which parsing never changes.
  const std::string& value(const std::string& option) {
    if (pos_ >= args_.size()) throw UsageError(option + " needs a value");
    return args_[pos_++];
  }

  // The words that follow, up to the next option word.
  std::vector<std::string> followingWords() {
    std::vector<std::string> words;
    while (pos_ < args_.size() && !isOptionWord(args_[pos_])) words.push_back(args_[pos_++]);
    // May be empty; each caller decides whether that is an error.
    return words;
  }

  void warn(const std::string& text) { line_.warnings.push_back(warningMessage(kModule, "", text)); }

  void fileAlias(const std::string& text) {
    // The alias names the model's data file (".mdat"); a path may hold "=" itself.
    auto mdat = text.find(".mdat=");
    // The 5 steps over ".mdat" to its "=". In "a=b.mdat=/tmp/x" the match is at 3, so eq is 8 and
    // the alias is "a=b.mdat". Without ".mdat=" the first "=" splits the text.
    auto eq = mdat != std::string::npos ? mdat + 5 : text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
      throw UsageError("-filealias needs ALIAS=FILE, got '" + text + "'");
    line_.fileAliases.emplace_back(text.substr(0, eq), text.substr(eq + 1));
  }

  void solver(const std::string& name) {
    if (kSolverNames.count(name)) {
      line_.solver = name;
    } else {
      // The solver chosen so far stays in place.
      warn("solver '" + name + "' is not available; the default solver is used");
    }
  }

  void solverOption() {
    const std::string& solverName = value("-opt");
    // Read before the solver name is checked, so that the settings of an ignored solver are used
    // up and not taken for the model file.
    std::vector<std::string> words = followingWords();
    if (words.empty()) throw UsageError("-opt " + solverName + " needs KEY=VALUE");
    if (!kSolverNames.count(solverName)) {
      warn("options for solver '" + solverName + "' ignored");
      return;
    }
    // A value with blanks (a log file path) arrives split into several words.
    std::string setting = words[0];
    // The words are joined into one setting, so each KEY=VALUE needs an -opt of its own:
    // "time_limit=5 mip_rel_gap=0" would be refused as a number.
    for (std::size_t i = 1; i < words.size(); ++i) setting += " " + words[i];
    // Only the first "=" splits, so a log file path may hold others.
    auto eq = setting.find('=');
    if (eq == std::string::npos) throw UsageError("solver option '" + setting + "' needs KEY=VALUE");
    std::string key = setting.substr(0, eq);
    std::string text = setting.substr(eq + 1);
    if (key == "time_limit") {
      // Below a second the watchdog would interrupt cbc before it has set up its handler, and cbc would
      // die of the signal without a solution file: the smallest limit is one second.
      const double seconds = parseNumber(key, text);
      if (seconds <= kLongestTimeLimit) {
        // A limit of 0 or 0.25 becomes 1, and 90 stays 90.
        line_.settings.timeLimit = std::max(seconds, 1.0);
      } else {
        // Clears a limit set by an earlier -opt too, since the last setting wins.
        line_.settings.timeLimit.reset();
      }
    } else if (key == "mip_rel_gap") {
      // A relative gap, so 0.01 stands for one percent; no upper bound is checked.
      line_.settings.mipRelGap = parseNumber(key, text);
    } else if (key == "log_file") {
      if (text.empty()) throw UsageError("solver option log_file needs a path");
      line_.settings.logFile = text;
    } else {
      warn("solver option '" + key + "' is not known and was ignored");
    }
  }

  void unknownOption(const std::string& word) {
    std::string text = word;
    // The words after an unknown option are taken as its values and named in the same warning.
    // Left in place, the first of them could become the model file.
    for (const std::string& w : followingWords()) text += " " + w;
    warn("option '" + text + "' is not known and was ignored");
  }

  // Refers to the caller's vector, which must outlive the parser. parseCommandLine keeps to this
  // by using the parser within one expression.
  const std::vector<std::string>& args_;
  std::size_t pos_ = 0;
  CommandLine line_;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) { return Parser(args).parse(); }

// The option names here are written by hand, apart from the comparisons in Parser::parse, so a new
// or renamed option has to be changed in both places.
std::string helpText() {
  return "Usage: modra MODEL -solution FILE.msol [options] -mmsg FILE.mmsg [data]\n"
         "\n"
         "Translates the GNU MathProg model MODEL with its data, solves it and writes\n"
         "the messages file and the solution file.\n"
         "\n"
         "Data:\n"
         "  -data-stdin NAME        read the data text from standard input; NAME names it\n"
         "                          in messages (\"{}\" stands for the model's name)\n"
         "  -filealias ALIAS=FILE   read the data text from FILE\n"
         "\n"
         "Options:\n"
         "  -solver highs           the default solver (CBC; CLP for linear programs)\n"
         "  -opt highs time_limit=SECONDS\n"
         "  -opt highs mip_rel_gap=GAP\n"
         "  -opt highs log_file=PATH\n"
         "  -h                      this text\n"
         "\n"
         "Remote jobs:\n"
         "  -o-opt F -o-pre F -o-extern F -modules precomp -no-warn-unused\n"
         "                          precompile step: writes the option file, the\n"
         "                          precompiled model and the external data; no solve\n"
         "  -i-opt F -i-pre F -i-extern F [-basename NAME] [-mark-used WORDS]\n"
         "                          run the files of a precompile step\n"
         "\n"
         "Directives in model comments:\n"
         "  #@sense-param P v=minimize w=maximize   objective sense by a data parameter\n"
         "  #@relax-when P=v                        solve the linear relaxation\n"
         "  #@display NAME... [nonzero]             elements listed in the solution file\n"
         "  #@arc-sets A OUT IN                     per-node sets OUT[i], IN[j] of the pairs (or triples) of A\n"
         "  #@cuts-off NAME... [when P=v]           the solver's cut generators NAME... off (gomory twoMir ...)\n";
}

}  // namespace modra
