#pragma once
// What the edge table shows and how one new edge is found, without a window.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/ui/data_panel/node_table_model.h"

namespace app {

// The arrow of the header: the one arrow all edges share, else the network's.
std::string edgeHeaderArrow(const Network& network);
// The edge fields the problem's module shows for its parameters.
std::vector<const FieldSpec*> shownEdgeFields(const AppState& state);
// "From → To" (a heading of the ends, then one per field).
std::vector<TableHeading> edgeHeadings(const AppState& state, const Network& network,
                                       const std::vector<const FieldSpec*>& fields);
// The name of a node id, or the id when no node has it.
std::string endName(const AppState& state, const std::string& id);
std::vector<std::string> edgeCells(AppState& state, const Network& network, const Edge& edge,
                                   const std::vector<const FieldSpec*>& fields);
// The candidate ends of "ui.edge.add", in the order they are tried: the nodes of
// the first active role, then all nodes, as "from"; of the second, then all, as "to".
std::pair<std::vector<std::string>, std::vector<std::string>> edgeCandidates(AppState& state);
// Adds the first pair that AppState::addEdge accepts; false when none.
bool addFirstFreeEdge(AppState& state);

}  // namespace app
