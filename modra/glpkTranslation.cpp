/*
 * Runs a MathProg model through GLPK's translator and copies the result into a Problem of its own.
 * GLPK reports by printing, so its terminal output is captured for the whole run, and after
 * reading the model, reading the data and generating, the lines printed by that step are turned
 * into messages. A step that fails ends the run with the messages so far and no problem copied.
 * The GLPK objects are released here; callers get plain data, with names freed of MathProg's
 * quotes.
 */
#include "modra/glpkTranslation.h"

#include <glpk.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <utility>

namespace modra {

namespace {

// Collects GLPK's terminal output as whole lines while it is installed.
// Hands a fault of GLPK (its glp_error) to onFault with the reason GLPK printed.
class TerminalCapture {
 public:
  // Keeps references to both functions, so they must outlive the capture. GLPK is given this
  // object's address. The error hook is set only if there is an onFault to call.
  TerminalCapture(const std::function<void(std::string_view)>& progress, const TranslatorFault& onFault)
      : progress_(progress), onFault_(onFault) {
    glp_term_hook(&TerminalCapture::hook, this);
    if (onFault_) glp_error_hook(&TerminalCapture::fault, this);
  }
  // A last line without a line feed is still passed on before the hooks are removed.
  ~TerminalCapture() {
    flush();
    if (onFault_) glp_error_hook(nullptr, nullptr);
    glp_term_hook(nullptr, nullptr);
  }
  // A copy would not be the object GLPK's hooks point to, and its destructor would remove the
  // hooks of the first.
  TerminalCapture(const TerminalCapture&) = delete;
  TerminalCapture& operator=(const TerminalCapture&) = delete;

  // The lines printed since the last call.
  std::vector<std::string> takeLines() {
    flush();
    return std::exchange(lines_, {});
  }

 private:
  // GLPK may print a line in pieces, so text is collected until a line feed comes: "ab" followed
  // by "c\nd" gives the line "abc" and keeps "d" for later.
  static int hook(void* info, const char* text) {
    auto* self = static_cast<TerminalCapture*>(info);
    self->partial_ += text;
    std::size_t nl;
    while ((nl = self->partial_.find('\n')) != std::string::npos) {
      self->line(self->partial_.substr(0, nl));
      self->partial_.erase(0, nl + 1);
    }
    return 1;  // GLPK prints nothing itself
  }

  // GLPK has printed its reason, then where it found the fault; when this returns, GLPK aborts.
  static void fault(void* info) {
    auto* self = static_cast<TerminalCapture*>(info);
    std::string reason = "GLPK failed";
    try {
      self->flush();
      // Searches backwards for the latest line that says why, passing over blank lines and the one
      // that names GLPK's own source file. Lines already fetched by takeLines are no longer in the
      // list.
      for (auto it = self->lines_.rbegin(); it != self->lines_.rend(); ++it) {
        if (it->empty() || it->rfind("Error detected in file", 0) == 0) continue;
        reason = *it;
        break;
      }
    } catch (...) {  // no memory left for the text: the plain reason
    }
    self->onFault_(reason);
  }

  // The partial text is emptied before line() runs, so it is not handed on twice. Without partial
  // text no empty line is added.
  void flush() {
    if (!partial_.empty()) line(std::exchange(partial_, {}));
  }

  void line(std::string text) {
    if (progress_) progress_(text);
    lines_.push_back(std::move(text));
  }

  const std::function<void(std::string_view)>& progress_;
  const TranslatorFault& onFault_;
  std::string partial_;
  std::vector<std::string> lines_;
};

// GLPK's objects must be released by its own functions, not by delete; these deleters let
// unique_ptr do so on each return.
struct TranDeleter {
  void operator()(glp_tran* t) const { glp_mpl_free_wksp(t); }
};
struct ProbDeleter {
  void operator()(glp_prob* p) const { glp_delete_prob(p); }
};

// Turns GLPK's lines of one step into messages. failed: the step reported an error,
// so a line without a location is taken when no located line is found.
void collectMessages(const std::vector<std::string>& lines, bool failed, const TranslationInput& input,
                     const char* module, std::vector<Message>& messages) {
  // Matches "path:12: text". The first group is greedy, so a path that itself contains a colon
  // stays whole.
  static const std::regex located(R"(^(.+):([0-9]+): (.*)$)");
  const std::string modelFile = std::filesystem::path(input.modelPath).filename().string();
  bool anyError = false;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, located)) continue;
    std::string file = m[1].str();
    // The data file is recognized by its full path and shown under dataName, the name given for it
    // in the input. Other files are shown without their directories.
    if (input.dataPath && file == *input.dataPath) {
      file = input.dataName;
    } else {
      file = std::filesystem::path(file).filename().string();
    }
    std::string text = m[3].str();
    std::string location = file + ":" + m[2].str();
    if (text.rfind("warning: ", 0) == 0) {
      // A model or data text may leave out its closing "end;".
      if (text.find("missing end statement inserted") != std::string::npos) continue;
      // 9 is the length of "warning: ". Warnings are kept whether or not the step failed.
      messages.push_back(warningMessage(module, location, text.substr(9)));
    } else if (failed) {
      messages.push_back(errorMessage(module, location, text));
      anyError = true;
    }
  }
  // A failed step must leave at least one error. Without a located one, the last line that is
  // neither blank nor a "Context:" excerpt is used, placed at the model file without a line
  // number.
  if (failed && !anyError) {
    std::string text = "translation failed";
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (!it->empty() && it->rfind("Context:", 0) != 0) {
        text = *it;
        break;
      }
    messages.push_back(errorMessage(module, modelFile, text));
  }
}

RowType rowTypeOf(int glpkType) {
  switch (glpkType) {
    case GLP_LO: return RowType::Lower;
    case GLP_UP: return RowType::Upper;
    case GLP_DB: return RowType::Double;
    case GLP_FX: return RowType::Fixed;
    default: return RowType::Free;
  }
}

// A side that the type does not bound becomes infinite, whatever number GLPK returns for it. A row
// of type GLP_LO with bound 3 gets 3 to kInfinity; a GLP_FX row at 5 gets 5 on both sides, since
// its upper value is taken from lb.
double lowerOf(int type, double lb) { return (type == GLP_LO || type == GLP_DB || type == GLP_FX) ? lb : -kInfinity; }
double upperOf(int type, double ub, double lb) {
  if (type == GLP_FX) return lb;
  return (type == GLP_UP || type == GLP_DB) ? ub : kInfinity;
}

Problem problemOf(glp_prob* prob) {
  Problem p;
  if (const char* name = glp_get_prob_name(prob)) p.name = name;
  if (const char* name = glp_get_obj_name(prob)) p.objectiveName = name;
  p.maximize = glp_get_obj_dir(prob) == GLP_MAX;
  // GLPK keeps the constant term of the objective as coefficient 0; columns start at 1.
  p.objectiveConstant = glp_get_obj_coef(prob, 0);
  const int m = glp_get_num_rows(prob);
  const int n = glp_get_num_cols(prob);
  // GLPK row number -> our row number (-1 for the objective row)
  std::vector<int> rowMap(static_cast<std::size_t>(m) + 1, -1);
  bool objectiveSeen = false;
  p.rows.reserve(static_cast<std::size_t>(m));
  for (int i = 1; i <= m; ++i) {
    const char* name = glp_get_row_name(prob, i);
    int type = glp_get_row_type(prob, i);
    // MathProg's objective also appears among the rows, as a free row of the same name. The first
    // such row is left out, as its coefficients are read from the objective itself; other free
    // rows stay. With rows cost, a, b and objective cost, rowMap holds -1, 0, 1 for GLPK's rows 1
    // to 3.
    if (!objectiveSeen && type == GLP_FR && name && p.objectiveName == name) {
      objectiveSeen = true;
      continue;
    }
    rowMap[static_cast<std::size_t>(i)] = static_cast<int>(p.rows.size());
    double lb = glp_get_row_lb(prob, i), ub = glp_get_row_ub(prob, i);
    p.rows.push_back(
        {name ? bareName(name) : "r" + std::to_string(i), rowTypeOf(type), lowerOf(type, lb), upperOf(type, ub, lb)});
  }
  p.columns.reserve(static_cast<std::size_t>(n));
  p.columnStart.reserve(static_cast<std::size_t>(n) + 1);
  // GLPK fills these arrays from index 1 and a column has at most one entry per row, so m + 1
  // places are enough.
  std::vector<int> ind(static_cast<std::size_t>(m) + 1);
  std::vector<double> val(static_cast<std::size_t>(m) + 1);
  for (int j = 1; j <= n; ++j) {
    const char* name = glp_get_col_name(prob, j);
    int type = glp_get_col_type(prob, j);
    double lb = glp_get_col_lb(prob, j), ub = glp_get_col_ub(prob, j);
    char kind = 'C';
    if (glp_get_col_kind(prob, j) == GLP_BV) {
      kind = 'B';
    } else if (glp_get_col_kind(prob, j) == GLP_IV) {
      kind = 'I';
    }
    p.columns.push_back({name ? bareName(name) : "c" + std::to_string(j), kind, lowerOf(type, lb),
                         upperOf(type, ub, lb), glp_get_obj_coef(prob, j)});
    int len = glp_get_mat_col(prob, j, ind.data(), val.data());
    for (int k = 1; k <= len; ++k) {
      int row = rowMap[static_cast<std::size_t>(ind[static_cast<std::size_t>(k)])];
      // An entry of the objective row that was left out; its value is already in the column as the
      // objective coefficient.
      if (row < 0) continue;
      p.rowIndex.push_back(row);
      p.value.push_back(val[static_cast<std::size_t>(k)]);
    }
    // Pushed after the column's entries, so the number marks where they end in rowIndex and value.
    p.columnStart.push_back(p.rowIndex.size());
  }
  return p;
}

}  // namespace

// Removes the single quotes MathProg puts around text indices. Inside quotes a doubled one stands
// for the character itself: x['it''s',1] becomes x[it's,1]. Commas and brackets within a text are
// kept as they are, so the result cannot always be split back into its indices.
std::string bareName(std::string_view glpkName) {
  std::string out;
  out.reserve(glpkName.size());
  bool quoted = false;
  for (std::size_t i = 0; i < glpkName.size(); ++i) {
    char c = glpkName[i];
    if (c != '\'') {
      out += c;
    } else if (quoted && i + 1 < glpkName.size() && glpkName[i + 1] == '\'') {
      out += '\'';
      ++i;
    } else {
      quoted = !quoted;
    }
  }
  return out;
}

// GLPK requires this order: read the model, read the data, generate, build. The capture is
// declared before the workspace, so it is destroyed after it and still catches what GLPK prints
// while freeing.
Translation translateModel(const TranslationInput& input, const std::function<void(std::string_view)>& progress,
                           const TranslatorFault& onFault) {
  Translation result;
  TerminalCapture capture(progress, onFault);
  std::unique_ptr<glp_tran, TranDeleter> tran(glp_mpl_alloc_wksp());
  // skip_data = 1: the data come from the data text only.
  int rc = glp_mpl_read_model(tran.get(), input.modelPath.c_str(), input.dataPath ? 1 : 0);
  collectMessages(capture.takeLines(), rc != 0, input, "model", result.messages);
  if (rc != 0) return result;
  if (input.dataPath) {
    rc = glp_mpl_read_data(tran.get(), input.dataPath->c_str());
    collectMessages(capture.takeLines(), rc != 0, input, "data", result.messages);
    if (rc != 0) return result;
  }
  // With no output file name, what the model prints goes to the terminal, and so to the capture.
  rc = glp_mpl_generate(tran.get(), nullptr);
  collectMessages(capture.takeLines(), rc != 0, input, "model", result.messages);
  if (rc != 0) return result;
  std::unique_ptr<glp_prob, ProbDeleter> prob(glp_create_prob());
  glp_mpl_build_prob(tran.get(), prob.get());
  // Drops what building printed, so it gives no messages; progress has already received it.
  capture.takeLines();
  // The problem object no longer needs the translator, so its memory is freed before the problem
  // is copied.
  tran.reset();
  result.problem = problemOf(prob.get());
  return result;
}

}  // namespace modra

namespace modra {

// The number comes from the GLPK library in use at run time, not from its header.
std::string translatorVersion() { return std::string("GLPK ") + glp_version(); }

}  // namespace modra
