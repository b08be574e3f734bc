#include "app/model/solution_export.h"

namespace app {

std::vector<XlsxSheet> solutionSheets(AppState&) { return {}; }

std::string solutionXlsx(AppState& state, const WallClock& clock) { return encodeXlsx(solutionSheets(state), clock); }

}  // namespace app
