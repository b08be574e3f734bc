#include "routing/budget.h"

#include <algorithm>
#include <limits>

namespace routing {

Budget::Budget(const RoutingSearchParameters& parameters)
    : start_(Clock::now()),
      timed_(parameters.time_limit.seconds < std::numeric_limits<int64_t>::max() / 2),
      seconds_(static_cast<double>(parameters.time_limit.seconds) + parameters.time_limit.nanos * 1e-9),
      workLimit_(parameters.work_limit > 0 ? parameters.work_limit : 0) {
  if (!timed_) seconds_ = 0;
}

bool Budget::exhausted() {
  if (over_) return true;
  if (workLimit_ > 0 && work_ >= workLimit_) return over_ = true;
  if (timed_ && (++calls_ & 63) == 0 && pastLimit()) return over_ = late_ = true;
  return false;
}

bool Budget::late() {
  if (late_) return true;
  if (!timed_ || (++clockCalls_ & 63) != 0 || !pastLimit()) return false;
  return over_ = late_ = true;
}

Budget Budget::until(double share) const {
  Budget part = *this;
  part.seconds_ = seconds_ * share;
  if (workLimit_ > 0)
    part.workLimit_ = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(workLimit_) * share));
  part.calls_ = 0;
  part.clockCalls_ = 0;
  return part;
}

double Budget::fraction() {
  double share = 0;
  if (workLimit_ > 0) share = static_cast<double>(work_) / static_cast<double>(workLimit_);
  if (timed_) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    share = std::max(share, seconds_ > 0 ? elapsed / seconds_ : 1.0);
  }
  return std::min(share, 1.0);
}

}  // namespace routing
