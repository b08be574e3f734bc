#include "routing/visitSegments.h"

namespace routing {

DimSegment VisitSegments::visitOf(size_t j, int index) const {
  const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
  return DimSegment::visit(d.lo[static_cast<size_t>(index)], d.hi[static_cast<size_t>(index)]);
}

bool VisitSegments::closes(size_t j, const DimSegment& s) const {
  const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
  const size_t v = static_cast<size_t>(vehicle_);
  return routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0);
}

void VisitSegments::build(int vehicle, const std::vector<int>& visits) {
  const Problem& p = problem_;
  vehicle_ = vehicle;
  visits_ = &visits;
  nd_ = p.checkedDims.size();
  const size_t m = visits.size();
  pre_.resize(m * nd_);
  suf_.resize(m * nd_);
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    pre_[j] = visitOf(j, visits[0]);
    for (size_t k = 1; k < m; ++k)
      pre_[k * nd_ + j] =
          concat(pre_[(k - 1) * nd_ + j], p.transit(dim, visits[k - 1], visits[k]), d.slackMax, visitOf(j, visits[k]));
    suf_[(m - 1) * nd_ + j] = visitOf(j, visits[m - 1]);
    for (size_t k = m - 1; k-- > 0;)
      suf_[k * nd_ + j] =
          concat(visitOf(j, visits[k]), p.transit(dim, visits[k], visits[k + 1]), d.slackMax, suf_[(k + 1) * nd_ + j]);
  }
  preData_ = pre_.data();
  sufData_ = suf_.data();
}

void VisitSegments::use(const Route& route) {
  vehicle_ = route.vehicle;
  visits_ = &route.visits;
  nd_ = problem_.checkedDims.size();
  preData_ = route.pre.data();
  sufData_ = route.suf.data();
}

bool VisitSegments::singleFeasible(int i, int x) const {
  const Problem& p = problem_;
  const std::vector<int>& v = *visits_;
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    const DimSegment withX = concat(pre(i, j), p.transit(dim, v[static_cast<size_t>(i)], x), d.slackMax, visitOf(j, x));
    if (!closes(j, concat(withX, p.transit(dim, x, v[static_cast<size_t>(i + 1)]), d.slackMax, suf(i + 1, j))))
      return false;
  }
  return true;
}

}  // namespace routing
