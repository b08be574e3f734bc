#pragma once
// The app's look: the colours that carry a meaning, the colours of node roles
// and the one theme (style, palette, font and style sheet) of every window.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <string_view>

class QWidget;

namespace app {

// Colours with a meaning, shared by the theme and the painted widgets.
namespace colors {
inline constexpr QRgb accent = 0xFF1D5FD1;     // primary, focus, selection, first tour
inline constexpr QRgb text = 0xFF1A1D21;       // main text and icons
inline constexpr QRgb secondary = 0xFF3B424B;  // input labels, details, chip labels
inline constexpr QRgb muted = 0xFF5B6470;      // upper-case captions, tooltip sub-lines
inline constexpr QRgb outline = 0xFFCDD2D9;    // inputs, outlined buttons, chips
inline constexpr QRgb divider = 0xFFE2E5EA;    // dividers, borders of panels and cards
inline constexpr QRgb window = 0xFFF4F5F7;     // window background
inline constexpr QRgb chipSelected = 0xFFEAF1FD;
inline constexpr QRgb warning = 0xFFB4690E;
inline constexpr QRgb inactive = 0xFFA3ABB5;
inline constexpr QRgb variant = 0xFF174BA6;  // a value overridden in the active variant
inline constexpr QRgb network = 0xFF2F6F73;  // network lines and nodes without a role
inline constexpr QRgb networkBorder = 0xFF1B4547;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb error = 0xFFBA1A1A;         // messages under inputs and their border
inline constexpr QRgb readOnlyFill = 0xFFF7F8FA;  // inputs that cannot be edited
}  // namespace colors

struct RoleColors {
  QColor fill;
  QColor border;
  bool operator==(const RoleColors&) const = default;
};

struct Ui {
  // Fill and border of a node role; the comparison is exact, and any other
  // word takes the neutral pair.
  // Inline, so that the map's library paints with it without the whole app.
  static RoleColors roleColors(std::string_view role) {
    auto pair = [](QRgb fill, QRgb border) { return RoleColors{QColor::fromRgba(fill), QColor::fromRgba(border)}; };
    if (role == "supplier" || role == "depot") return pair(0xFF2F6DB5, 0xFF1F4E87);
    if (role == "customer" || role == "delivery") return pair(0xFF3DA672, 0xFF2A7A52);
    if (role == "pickup") return pair(0xFFE0A030, 0xFFA06A10);
    if (role == "transit") return pair(0xFFB0256A, 0xFF7A1449);
    if (role == "candidate") return pair(0xFF7B5CC4, 0xFF5B3FA0);
    return pair(colors::secondary, colors::text);
  }
};

struct Theme {
  QPalette palette;
  QFont font;  // DejaVu Sans, 14 px
  QString styleSheet;
  int tooltipDelayMs = 600;
};

// The theme of all windows and dialogs; no state.
Theme buildTheme();

// Gives `root` (and so every widget inside it) the theme: the Fusion style for
// the application, the palette, the font and the style sheet.
void applyTheme(QWidget& root);

}  // namespace app
