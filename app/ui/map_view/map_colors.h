#pragma once
// The colours the map paints with, in one place until the shared theme takes them.
#include <QColor>
#include <string>
#include <vector>

namespace app::map::colors {

inline const QColor ground{0xE9, 0xED, 0xF1};  // where no tile is drawn
inline const QColor accent{0x1D, 0x5F, 0xD1};
inline const QColor halo{0xFF, 0xFF, 0xFF};
inline const QColor network{0x2F, 0x6F, 0x73};    // teal
inline const QColor selection{0xEF, 0x6C, 0x00};  // orange
inline const QColor request{0xA0, 0x6A, 0x10};
inline const QColor candidateFill{0x7B, 0x5C, 0xC4};
inline const QColor candidateBorder{0x5B, 0x3F, 0xA0};

// The fill of a node's symbol from its first role.
QColor roleColor(const std::vector<std::string>& roles);

}  // namespace app::map::colors
