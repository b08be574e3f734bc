#pragma once
// The line at the bottom of the main screen: the state of the current
// problem's solve, the objective of its stored solution, the last solve's
// message, the source of distances and the number of nodes.
#include <QColor>
#include <QWidget>
#include <optional>
#include <string>

#include "app/app_state.h"

class QLabel;

namespace app {

// What the status entry shows: a spinner while a solve runs, else a dot.
struct StatusEntry {
  bool spinning = false;
  QRgb dot = 0;  // the dot's colour (none while spinning)
  std::string text;
  bool operator==(const StatusEntry&) const = default;
};

namespace statusColors {
inline constexpr QRgb none = 0xFF5B6470;
inline constexpr QRgb solved = 0xFF1F8A4C;
inline constexpr QRgb stale = 0xFFB4690E;
inline constexpr QRgb failed = 0xFFC0362C;
}  // namespace statusColors

StatusEntry statusEntry(AppState& state);
// "Objective value 1,234.50", only while no solve runs and the stored
// solution's results hold a number "objVal".
std::optional<std::string> objectiveText(AppState& state);

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(AppState& state, QWidget* parent = nullptr);
  // Reads everything from the state again.
  void refresh();

  QWidget* marker() const { return marker_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* objectiveLabel() const { return objective_; }
  QLabel* messageLabel() const { return message_; }
  QLabel* edgesLabel() const { return edges_; }
  QLabel* nodesLabel() const { return nodes_; }

 private:
  AppState& state_;
  QWidget* markerBox_;
  QWidget* marker_ = nullptr;
  std::optional<StatusEntry> shown_;
  QLabel* status_;
  QLabel* objective_;
  QLabel* message_;
  QLabel* edges_;
  QLabel* nodes_;
};

// The round dot of the status entry (8 x 8).
class StatusDot : public QWidget {
  Q_OBJECT

 public:
  StatusDot(QColor colour, QWidget* parent = nullptr);
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

}  // namespace app
