/*
 * Turns a transport instance into one GLPK problem, solves it and returns the outcome. Rows 1 to m
 * hold the supplies and rows m + 1 to m + n the demands; each allowed pair gets a flow column and,
 * with fixed costs or single sourcing, a binary column and a row linking the two. The coefficients
 * are gathered as triplets and loaded once all rows and columns exist. solve keeps nothing between
 * calls, as the problem object is created and deleted within each one.
 */
#pragma once
// The transportation problem built directly with GLPK's API, as the oracle of
// the model tests: the same instance and meaning (which side of the supply and
// demand balance is an equation, ranges, capacities, single sourcing, blocked
// rates, fixed costs), solved by glp_simplex or glp_intopt.
#include <glpk.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace pyCarvanta::tpp_oracle {

struct Instance {
  std::vector<std::vector<double>> costs;
  std::vector<double> supplies, demands;
  std::optional<std::vector<std::vector<double>>> fixedCosts, capacities;
  // A missing bound falls back in solve: a minimum to 0, a maximum to the plain supply or demand.
  std::optional<std::vector<double>> minSupplies, maxSupplies, minDemands, maxDemands;
  bool maximise = false;
  bool singleSource = false;
  std::optional<double> minBlock, maxBlock;
  // Only pairs with a cost rate up to this (the threshold test of minimax).
  std::optional<double> rateLimit;
};

struct Outcome {
  bool feasible = false;
  // Stays 0 when feasible is false, so test feasible before reading it.
  double objective = 0;
  bool optimal = false;  // false when a MIP stopped at its time limit with a feasible plan
};

// With lpBoundOnly the binaries are relaxed to 0..1, so the result is a bound on the true optimum,
// not the cost of a plan.
inline Outcome solve(const Instance& in, bool lpBoundOnly = false, int mipSeconds = 60) {
  const int m = static_cast<int>(in.supplies.size()), n = static_cast<int>(in.demands.size());
  std::vector<double> maxS = in.maxSupplies.value_or(in.supplies), maxD = in.maxDemands.value_or(in.demands);
  std::vector<double> minS = in.minSupplies.value_or(std::vector<double>(m, 0));
  std::vector<double> minD = in.minDemands.value_or(std::vector<double>(n, 0));
  const bool supplyRanges = in.minSupplies || in.maxSupplies, demandRanges = in.minDemands || in.maxDemands;
  double totalS = 0, totalD = 0;
  for (double v : maxS) totalS += v;
  for (double v : maxD) totalD += v;
  // Without ranges, the side with the smaller total must be used up: supplies of 10 against
  // demands of 7 give 0, so demand rows are equations and supply rows run from 0 to their maximum.
  // Equal totals give 2 and make both sides equations.
  const int valueMode = totalD < totalS ? 0 : totalS < totalD ? 1 : 2;
  const bool useY = in.fixedCosts || in.singleSource;

  glp_prob* p = glp_create_prob();
  glp_set_obj_dir(p, in.maximise ? GLP_MAX : GLP_MIN);
  glp_add_rows(p, m + n);
  auto bounds = [&](int row, bool ranges, double lo, double hi, bool equation) {
    if (ranges) {
      glp_set_row_bnds(p, row, lo == hi ? GLP_FX : GLP_DB, lo, hi);
    } else if (equation) {
      glp_set_row_bnds(p, row, GLP_FX, hi, hi);
    } else {
      glp_set_row_bnds(p, row, GLP_DB, 0, hi);
    }
  };
  for (int i = 0; i < m; ++i) bounds(i + 1, supplyRanges, minS[i], maxS[i], valueMode != 0);
  for (int j = 0; j < n; ++j) bounds(m + 1 + j, demandRanges, minD[j], maxD[j], valueMode != 1);
  // GLPK counts from 1, so slot 0 is a filler and is left out of the count passed to
  // glp_load_matrix.
  std::vector<int> ia{0}, ja{0};
  std::vector<double> ar{0};
  std::vector<std::vector<int>> ys(static_cast<std::size_t>(n));
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      const double c = in.costs[i][j];
      // A barred pair gets no column at all; a rate equal to a limit stays allowed.
      if (in.minBlock && c < *in.minBlock) continue;
      if (in.maxBlock && c > *in.maxBlock) continue;
      if (in.rateLimit && c > *in.rateLimit) continue;
      const double cap = in.capacities ? (*in.capacities)[i][j] : std::numeric_limits<double>::infinity();
      const int x = glp_add_cols(p, 1);
      glp_set_col_bnds(p, x, std::isinf(cap) ? GLP_LO : GLP_DB, 0, std::isinf(cap) ? 0 : cap);
      glp_set_obj_coef(p, x, c);
      ia.push_back(i + 1), ja.push_back(x), ar.push_back(1);
      ia.push_back(m + 1 + j), ja.push_back(x), ar.push_back(1);
      if (!useY) continue;
      const int y = glp_add_cols(p, 1);
      glp_set_col_kind(p, y, GLP_BV);
      ys[static_cast<std::size_t>(j)].push_back(y);
      const int link = glp_add_rows(p, 1);
      if (in.singleSource) {
        // x = maxD * y: the destination's whole demand from its one source.
        glp_set_row_bnds(p, link, GLP_FX, 0, 0);
        ia.push_back(link), ja.push_back(x), ar.push_back(1);
        ia.push_back(link), ja.push_back(y), ar.push_back(-maxD[j]);
      } else {
        // The tightest known limit on x: with no capacity, supply 10 and demand 7, u is 7 and the
        // row reads x - 7y <= 0, so flow needs y = 1.
        const double u = std::min({cap, maxS[i], maxD[j]});
        glp_set_row_bnds(p, link, GLP_UP, 0, 0);
        ia.push_back(link), ja.push_back(x), ar.push_back(1);
        ia.push_back(link), ja.push_back(y), ar.push_back(-u);
      }
      if (in.fixedCosts) glp_set_obj_coef(p, y, (*in.fixedCosts)[i][j]);
    }
  }
  if (in.singleSource) {
    for (int j = 0; j < n; ++j) {
      // At most one source, not exactly one; whether a destination must be served is left to its
      // demand row.
      const int row = glp_add_rows(p, 1);
      glp_set_row_bnds(p, row, GLP_UP, 0, 1);
      for (int y : ys[static_cast<std::size_t>(j)]) ia.push_back(row), ja.push_back(y), ar.push_back(1);
    }
  }
  glp_load_matrix(p, static_cast<int>(ia.size()) - 1, ia.data(), ja.data(), ar.data());

  Outcome out;
  glp_smcp lp;
  glp_init_smcp(&lp);
  lp.msg_lev = GLP_MSG_OFF;
  lp.presolve = GLP_ON;
  const int rc = glp_simplex(p, &lp);
  // The MIP path below does not look at rc, as glp_intopt with its presolver on solves its own
  // relaxation.
  if (!useY || lpBoundOnly) {
    out.feasible = rc == 0 && glp_get_status(p) == GLP_OPT;
    out.optimal = out.feasible;
    if (out.feasible) out.objective = glp_get_obj_val(p);
    glp_delete_prob(p);
    return out;
  }
  glp_iocp mip;
  glp_init_iocp(&mip);
  mip.msg_lev = GLP_MSG_OFF;
  mip.presolve = GLP_ON;
  mip.tm_lim = mipSeconds * 1000;
  const int mrc = glp_intopt(p, &mip);
  const int status = glp_mip_status(p);
  // Hitting the time limit still counts as feasible if a plan was found.
  out.feasible = (mrc == 0 || mrc == GLP_ETMLIM) && (status == GLP_OPT || status == GLP_FEAS);
  out.optimal = status == GLP_OPT;
  if (out.feasible) out.objective = glp_mip_obj_val(p);
  glp_delete_prob(p);
  return out;
}

}  // namespace pyCarvanta::tpp_oracle
