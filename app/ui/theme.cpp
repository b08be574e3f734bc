#include "app/ui/theme.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QWidget>

namespace app {

namespace {

QString css(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexRgb); }

QString styleSheetText() {
  // Sizes are in pixels so that they do not follow the screen's point size.
  return QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {"
             " background: #ffffff; border: 1px solid %1; border-radius: 6px; padding: 9px 10px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus {"
             " border: 1.5px solid %2; }"
             // A drop-down's box is drawn by the style (ThemeStyle): a border from the
             // sheet would give its arrow the old sunken button with a dark edge.
             "QComboBox { padding: 9px 10px; }"
             "QLineEdit:read-only { background: %8; }"
             "QLineEdit[error=\"true\"] { border-color: %9; }"
             "QPushButton { min-height: 44px; border-radius: 6px; padding: 0 16px;"
             " background: %2; color: #ffffff; border: none; }"
             "QPushButton:disabled { background: %5; color: #ffffff; }"
             "QPushButton[flat=\"true\"] { background: transparent; color: %3; }"
             "QPushButton[outlined=\"true\"] { min-height: 40px; background: #ffffff; color: %3;"
             " border: 1px solid %1; }"
             "QToolButton { min-height: 44px; border-radius: 6px; color: %3; }"
             // The icons inside a text input (search, clear, suggestion) are tool
             // buttons too; at the height of a toolbar button they would hang out of it.
             "QLineEdit QToolButton { min-height: 0px; }"
             // A chip is 34 px high with its border; Qt draws no rounding at all for a
             // radius above half the height, so the pill's 18 px is drawn as 17.
             "QPushButton[chip=\"true\"] { min-height: 32px; border-radius: 17px; background: #ffffff;"
             " color: %4; border: 1px solid %1; font-size: 13px; font-weight: normal; padding: 0 12px; }"
             "QPushButton[chip=\"true\"]:checked { background: %6; }"
             "QToolTip { background: #ffffff; color: %3; border: 1px solid %7; border-radius: 6px;"
             " padding: 6px 10px; font-size: 12px; }"
             "QMenu { background: #ffffff; border: 1px solid %7; }"
             "QFrame[divider=\"true\"] { background: %7; }")
      .arg(css(colors::outline), css(colors::accent), css(colors::text), css(colors::secondary), css(colors::inactive),
           css(colors::chipSelected), css(colors::divider), css(colors::readOnlyFill), css(colors::error));
}

// Fusion, with the theme's wait before a tooltip opens.
class ThemeStyle : public QProxyStyle {
 public:
  ThemeStyle(QStyle* fusion, int tooltipDelayMs) : QProxyStyle(fusion), tooltipDelayMs_(tooltipDelayMs) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return tooltipDelayMs_;
    // A drop-down opens a plain list: the menu-like one draws its chosen entry
    // with the drop-down's own frame and padding, which leave no room for the text.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  // A drop-down looks like the text inputs (white, rounded, the outline and the
  // focused accent border of the sheet) with Fusion's plain arrow at its right.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !combo) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    const bool focused = combo->state & State_HasFocus;
    const qreal pen = focused ? 1.5 : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor::fromRgba(focused ? colors::accent : colors::outline), pen));
    painter->setBrush(combo->palette.base());
    painter->drawRoundedRect(QRectF(combo->rect).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 6, 6);
    painter->restore();
    if (combo->subControls & SC_ComboBoxArrow) {
      const QStyle* layout = widget ? widget->style() : this;  // the sheet's padding places the arrow
      QStyleOption arrow(*combo);
      arrow.rect = layout->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
      drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
  }

 private:
  int tooltipDelayMs_;
};

}  // namespace

Theme buildTheme() {
  Theme theme;
  QPalette& p = theme.palette;
  const QColor text = QColor::fromRgba(colors::text);
  const QColor white = QColor::fromRgba(colors::surface);
  const QColor accent = QColor::fromRgba(colors::accent);
  p.setColor(QPalette::Window, QColor::fromRgba(colors::window));
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, white);
  p.setColor(QPalette::AlternateBase, QColor::fromRgba(colors::window));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, white);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, white);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, white);
  p.setColor(QPalette::Link, accent);
  p.setColor(QPalette::ToolTipBase, white);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor::fromRgba(colors::muted));
  p.setColor(QPalette::Mid, QColor::fromRgba(colors::divider));
  p.setColor(QPalette::Dark, QColor::fromRgba(colors::outline));
  const QColor inactive = QColor::fromRgba(colors::inactive);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, inactive);
  theme.font = QFont(QStringLiteral("DejaVu Sans"));
  theme.font.setPixelSize(14);
  theme.styleSheet = styleSheetText();
  return theme;
}

void applyTheme(QWidget& root) {
  const Theme theme = buildTheme();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
      QApplication::setStyle(new ThemeStyle(fusion, theme.tooltipDelayMs));
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    QToolTip::setPalette(theme.palette);
    QToolTip::setFont(theme.font);
    (void)application;
  }
  root.setPalette(theme.palette);
  root.setFont(theme.font);
  root.setStyleSheet(theme.styleSheet);
  root.setAutoFillBackground(true);
}

}  // namespace app
