/*
 * Runs an inner model on the extended network and keeps its flows in the caller's terms. The
 * results are stored as rows per commodity and cut down to single numbers only when read. A
 * derived class must set both the extension and the model before solving or reading.
 */
#include "pyCarvanta/nwf/extended.h"

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

Extended::~Extended() = default;

Json Extended::singleDemands(const Json& supplies, const Json& demands) {
  setNumVector(supplies);
  finite_(supplies, "supply");
  Json checked = vector_(demands, static_cast<std::int64_t>(supplies.size()), "demands", 0);
  numbers_(checked, "demand");
  return checked;
}

Json Extended::asRows(const Json& values) {
  Json rows = Json::array();
  for (const Json& v : values) rows.push_back(Json::array({v}));
  return rows;
}

Json Extended::firstColumn(const Json& rows) {
  Json values = Json::array();
  for (const Json& row : rows) values.push_back(row[0]);
  return values;
}

void Extended::solve() {
  model_->solve();
  // The stored lists stay as they were; the getters ask the model again and return empty lists.
  if (!model_->isSolution()) return;
  Extension::Results results = x_->results(model_->getFlows());
  flows_ = std::move(results.flows);
  through_ = std::move(results.through);
  unused_ = std::move(results.unused);
  unmet_ = std::move(results.unmet);
}

Json Extended::out_(const Json& rows) const {
  if (!model_->isSolution()) return Json::array();
  if (!isSingle_) return rows;
  Json firsts = Json::array();
  for (const Json& row : rows) firsts.push_back(row[0]);
  return firsts;
}

Json Extended::getShortageCosts() const {
  if (!model_->isSolution()) return 0;
  Json total = 0;
  // Unmet demand 2 at shortage cost 3 adds 6; before solve() has filled unmet_ there is nothing to
  // add.
  for (std::size_t v = 0; v < unmet_.size() && v < x_->shortage.size(); ++v)
    for (std::size_t k = 0; k < unmet_[v].size() && k < x_->shortage[v].size(); ++k)
      total = plus(total, times(x_->shortage[v][k], unmet_[v][k]));
  return total;
}

}  // namespace pyCarvanta::nwf
