#pragma once
// What the solution tab shows around its views: the line for no solution, the
// title with the wide-data toggle, the status and message, the stale note, the
// warnings, and which detailed view the shape of the results asks for.
#include <string>
#include <vector>

namespace app {

class AppState;

enum class DetailView { none, route, locations, flow };

struct SolutionFrame {
  bool shown = false;       // a solution of the current problem is shown
  std::string absent;       // the one line without a solution
  bool absentWarn = false;  // amber (a solution that no longer fits), else grey
  std::string title;
  bool wide = false;  // the data panel is wide: the toggle shows shrink
  std::string wideTooltip;
  std::string status;
  bool statusOk = false;
  std::string message;  // only for a status other than "solution"
  std::string stale;    // empty unless the scenario changed since the solve
  std::vector<std::string> warnings;
  bool results = false;
  bool partChooser = false;
  DetailView detail = DetailView::none;
};

SolutionFrame solutionFrame(AppState& state);

}  // namespace app
