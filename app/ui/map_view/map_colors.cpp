/*
 * Picks a colour from the first role alone, so "customer" before "depot" gives blue; no role or an
 * unlisted one gives grey.
 */
#include "app/ui/map_view/map_colors.h"

namespace app::map::colors {

QColor roleColor(const std::vector<std::string>& roles) {
  const std::string role = roles.empty() ? std::string() : roles.front();
  if (role == "customer") return {0x1D, 0x5F, 0xD1};
  if (role == "supplier" || role == "depot") return {0xD9, 0x6B, 0x1E};
  if (role == "candidate") return candidateFill;
  if (role == "transit") return {0x3A, 0x8F, 0x5C};
  return {0x6B, 0x7A, 0x8F};
}

}  // namespace app::map::colors
