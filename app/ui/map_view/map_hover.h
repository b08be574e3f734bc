#pragma once
// What the map tells about the thing under the pointer: the card of a network
// edge or a solution connection, the tooltip of a found location, a node's use
// line and the flow through a transit node. Texts only, so they are tested
// without a window.
#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "app/model/geo_point.h"

namespace app {
class AppState;
struct NodeUse;
}  // namespace app

namespace app::map {

struct Info {
  std::string title;
  std::string detail;  // may be empty
  bool operator==(const Info&) const = default;
};

// A node's name when the node exists, a found location's display name
// ("Location 1"), otherwise the id itself.
std::string displayName(AppState& state, const std::string& id);

// The edge at `index` of the current network, or none.
std::optional<Info> edgeInfo(AppState& state, int index);
// The connection at `index` of AppState::connections, or none.
std::optional<Info> flowInfo(AppState& state, int index);
// The rich text of a found location's tooltip.
QString foundInfo(AppState& state, const std::string& id, GeoPoint position);
// One line about a node's use in the solution.
std::string useInfo(AppState& state, const NodeUse& use);

struct TransitUse {
  double flow = 0;
  std::optional<double> utilization;
};
// The flow through a transit node of a network-flow solution, or none.
std::optional<TransitUse> transitUse(AppState& state, const std::string& id);

}  // namespace app::map
