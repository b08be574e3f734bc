#pragma once
// The colours only the map paints with; the rest come from the app's theme
// (app/ui/theme.h: the colours with a meaning and the role colours).
#include <QColor>

#include "app/ui/theme.h"

namespace app::map::colors {

inline const QColor ground{0xE9, 0xED, 0xF1};  // where no tile is drawn
inline const QColor accent = QColor::fromRgba(app::colors::accent);
inline const QColor halo{0xFF, 0xFF, 0xFF};
inline const QColor network = QColor::fromRgba(app::colors::network);  // teal
inline const QColor networkBorder = QColor::fromRgba(app::colors::networkBorder);
inline const QColor selection{0xEF, 0x6C, 0x00};  // orange
inline const QColor request{0xA0, 0x6A, 0x10};    // the pickup role's border
inline const QColor candidateFill = Ui::roleColors("candidate").fill;
inline const QColor candidateBorder = Ui::roleColors("candidate").border;
inline const QColor inactive = QColor::fromRgba(app::colors::inactive);
inline const QColor warning = QColor::fromRgba(app::colors::warning);

}  // namespace app::map::colors
