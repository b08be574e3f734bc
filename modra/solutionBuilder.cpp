/*
 * Fills the general entries first, which stand alone when there is no solution, then copies the
 * column values into x and cleans them there. Objective and row activities are summed from x over
 * the whole problem before the display filter picks what is listed, so leaving a column out
 * changes no number. Duals are only copied, as marginals.
 */
#include "modra/solutionBuilder.h"

#include <cmath>
#include <set>

namespace modra {

namespace {

// Up to this size an activity counts as zero for a nonzero directive; row activities below a
// thousandth of it, 1e-12, are written as 0.
constexpr double kZero = 1e-9;

char rowTypeLetter(RowType t) {
  switch (t) {
    case RowType::Lower: return 'G';
    case RowType::Upper: return 'L';
    case RowType::Double: return 'R';
    case RowType::Fixed: return 'E';
    case RowType::Free: break;
  }
  return 'N';
}

// Without a bracket find gives npos and substr the whole name: x[1] becomes x, cap stays cap.
std::string baseName(const std::string& name) { return name.substr(0, name.find('[')); }

// Whether an element is listed: every element without display directives, else
// those named, leaving out zero activities where "nonzero" was asked.
bool listed(const std::map<std::string, bool>& display, const std::string& name, double activity) {
  if (display.empty()) return true;
  auto found = display.find(baseName(name));
  if (found == display.end()) return false;
  return !found->second || std::fabs(activity) > kZero;
}

// "all", or the displayed names of this kind ("x nonZeros, y"), or "none".
template <typename Elements>
std::string displayOptions(const std::map<std::string, bool>& display, const Elements& elements) {
  if (display.empty()) return "all";
  std::set<std::string> present;
  for (const auto& e : elements) present.insert(baseName(e.name));
  std::string text;
  for (const auto& [name, nonzero] : display) {
    // One map holds variable and constraint names alike; those of the other kind are passed over.
    if (!present.count(name)) continue;
    text += (text.empty() ? "" : ", ") + name + (nonzero ? " nonZeros" : "");
  }
  return text.empty() ? "none" : text;
}

}  // namespace

SolutionFile buildSolutionFile(const Problem& p, const SolveResult& r, const SolutionContext& ctx) {
  SolutionFile f;
  f.instanceName = ctx.instanceName;
  f.nrOfVariables = p.columns.size();
  f.nrOfConstraints = p.rows.size();
  f.objectiveName = p.objectiveName;
  f.objectiveSense = p.maximize ? "maximize" : "minimize";
  f.solverName = r.solverName;
  f.solverMsg = r.solverMsg;
  f.varDisplayOptions = displayOptions(ctx.display, p.columns);
  f.conDisplayOptions = displayOptions(ctx.display, p.rows);
  if (!r.hasSolution) return f;

  SolutionEntry s;
  s.status = r.status == SolverStatus::Optimal ? "optimal" : "feasible";
  std::vector<double> x(p.columns.size(), 0.0);
  for (std::size_t j = 0; j < x.size() && j < r.columnValue.size(); ++j) {
    x[j] = r.columnValue[j];
    // Rounded before the sums below, so that objective and rows agree with the listed values.
    if (!ctx.relaxed && p.columns[j].type != 'C') x[j] = std::nearbyint(x[j]);
    if (x[j] == 0) x[j] = 0;  // no -0.0
  }
  double objective = p.objectiveConstant;
  std::vector<double> activity(p.rows.size(), 0.0);
  for (std::size_t j = 0; j < x.size(); ++j) {
    objective += p.columns[j].cost * x[j];
    // The entries of column j end where those of j + 1 begin, so columnStart needs one element
    // more than there are columns.
    for (std::size_t k = p.columnStart[j]; k < p.columnStart[j + 1]; ++k)
      activity[static_cast<std::size_t>(p.rowIndex[k])] += p.value[k] * x[j];
  }
  s.value = objective;
  for (std::size_t j = 0; j < x.size(); ++j) {
    const Column& c = p.columns[j];
    if (!listed(ctx.display, c.name, x[j])) continue;
    SolElement e{j, c.name, ctx.relaxed ? 'C' : c.type, x[j], c.lower, c.upper, std::nullopt};
    if (r.hasDuals && j < r.columnDual.size()) e.marginal = r.columnDual[j];
    s.variables.push_back(std::move(e));
  }
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const Row& row = p.rows[i];
    // Terms that cancel can leave a residue: 0.1 + 0.2 - 0.3 gives about 5.6e-17.
    double a = std::fabs(activity[i]) < kZero * 1e-3 ? 0.0 : activity[i];
    if (!listed(ctx.display, row.name, a)) continue;
    SolElement e{i, row.name, rowTypeLetter(row.type), a, row.lower, row.upper, std::nullopt};
    // A row beyond the solver's duals gets 0, while a column beyond them stays without a marginal.
    if (r.hasDuals) e.marginal = i < r.rowDual.size() ? r.rowDual[i] : 0.0;
    s.constraints.push_back(std::move(e));
  }
  f.solution = std::move(s);
  return f;
}

}  // namespace modra
