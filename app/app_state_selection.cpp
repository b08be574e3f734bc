// What the user has selected and which map tools are on, shared by the map, the
// data tabs and the keyboard. Only the map taps change the scenario (through the
// editing operations).
#include "app/app_state_logic.h"

namespace app {

using namespace logic;

namespace {
// Toggles: choosing the value that is set clears it.
template <class T>
std::optional<T> toggled(const std::optional<T>& current, const std::optional<T>& chosen) {
  // With 3 set, choosing 3 gives none, choosing 5 gives 5, and choosing none clears.
  return current == chosen ? std::nullopt : chosen;
}
}  // namespace

// Without a filter every node passes. A node known to the view cache is answered by its index
// there, any other from its own data.
bool AppState::passes(const Node& node, const std::optional<std::string>& filter) const {
  if (!filter) return true;
  const ViewCache& v = views();
  if (const auto at = v.indexOf(node)) return v.passesAt(*at, filter);
  return v.passesOf(node, filter);
}

// Bends the filter to the selection, where setNodeFilter() moves the selection to fit the filter.
// A selected id without a node leaves the filter alone.
void AppState::keepSelectionVisible() {
  if (!selectedNode) return;
  const auto n = scenario_.node(*selectedNode);
  if (!n || passes(*n, nodeFilter)) return;
  const auto roles = problemRoles();
  // The first of the node's own roles that the problem also has becomes the filter, so the order
  // of the node's roles decides.
  for (const std::string& r : n->roles())
    if (contains(roles, r)) {
      nodeFilter = r;
      return;
    }
  // No shared role: the node is shown among the transit nodes or else under the empty filter,
  // which is not the same as no filter.
  nodeFilter = isTransit(*n) ? "@transit" : "";
}

void AppState::setTab(DataTab t) {
  tab = t;
  notify();
}

void AppState::selectNode(const std::optional<std::string>& id, bool keepTab) {
  selectedNode = id;
  placing = false;
  keepSelectionVisible();
  if (!keepTab) tab = DataTab::nodes;
  notify();
}

void AppState::highlightNode(const std::optional<std::string>& id) {
  // A second choice of the same node removes the highlight but leaves the node selected.
  highlightedNode = toggled(highlightedNode, id);
  if (highlightedNode) {
    highlightedFlow.reset();
    highlightedRoute.reset();
    selectedEdge.reset();
    selectedNode = highlightedNode;
  }
  notify();
}

void AppState::selectFlow(std::optional<int> index, bool showTab) {
  highlightedFlow = toggled(highlightedFlow, index);
  if (highlightedFlow) {
    selectedEdge.reset();
    highlightedRoute.reset();
    highlightedNode.reset();
    if (showTab) tab = DataTab::solution;
  }
  notify();
}

void AppState::selectEdge(std::optional<int> index, bool showTab) {
  // Unlike flows and routes, edges do not toggle: choosing the selected edge again keeps it. An
  // empty index clears the edge and leaves the other highlights.
  selectedEdge = index;
  if (showTab) tab = DataTab::network;
  if (index) {
    highlightedFlow.reset();
    highlightedRoute.reset();
    highlightedNode.reset();
  }
  notify();
}

void AppState::selectRoute(std::optional<int> index) {
  highlightedRoute = toggled(highlightedRoute, index);
  if (highlightedRoute) {
    highlightedFlow.reset();
    selectedEdge.reset();
  }
  notify();
}

void AppState::clearHighlights() {
  highlightedFlow.reset();
  highlightedRoute.reset();
  highlightedNode.reset();
  selectedEdge.reset();
  notify();
}

void AppState::setSolutionPart(const std::optional<std::string>& part) {
  solutionPart = part;
  highlightedFlow.reset();
  highlightedRoute.reset();
  highlightedNode.reset();
  notify();
}

void AppState::setNodeFilter(const std::optional<std::string>& filter) {
  nodeFilter = filter;
  const auto selected = node();
  // A selected node that passes stays selected. Otherwise the first node of the filtered list
  // takes its place, or none if the list is empty.
  if (!selected || !passes(*selected, filter)) {
    const auto list = nodesOf(filter);
    selectedNode = list.empty() ? std::nullopt : std::optional<std::string>(list.front().id());
  }
  notify();
}

namespace {
// The row `delta` away from `current` within n rows; from nowhere, the first row
// going down and the last going up.
int moved(std::optional<int> current, int delta, int n) {
  // With n = 5, a step of +1 from row 4 stays at 4, and a step of -1 from nowhere gives 4. Needs n
  // of at least 1, as the clamp would otherwise have its bounds reversed; the callers return early
  // on empty lists.
  if (!current) return delta > 0 ? 0 : n - 1;
  return std::clamp(*current + delta, 0, n - 1);
}
}  // namespace

void AppState::moveSelection(int delta) {
  switch (tab) {
    case DataTab::parameters: return;
    case DataTab::nodes: {
      const auto list = filteredNodes();
      if (list.empty()) return;
      // Stays empty when the selected node is not in the filtered list, so the step starts from an
      // end of the list.
      std::optional<int> current;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (selectedNode && list[i].id() == *selectedNode) current = static_cast<int>(i);
      selectNode(list[static_cast<std::size_t>(moved(current, delta, static_cast<int>(list.size())))].id(), true);
      return;
    }
    case DataTab::network: {
      const auto net = network();
      const int n = net ? static_cast<int>(net->edges().size()) : 0;
      if (n == 0) return;
      selectEdge(moved(selectedEdge, delta, n));
      return;
    }
    case DataTab::solution: {
      const int n = static_cast<int>(connections().size());
      if (n == 0) return;
      const int index = moved(highlightedFlow, delta, n);
      // selectFlow() toggles, so passing the current index at either end of the list would clear
      // the highlight instead of keeping it.
      if (index != highlightedFlow) selectFlow(index);
      return;
    }
  }
}

void AppState::setAddingNodes(bool on) {
  addingNodes = on;
  if (on) {
    // Adding, placing and drawing exclude each other, because a tap can mean only one of them.
    // Switching a tool off leaves the others as they are.
    placing = false;
    drawingEdge = false;
    edgeStart.reset();
  }
  notify();
}

void AppState::setPlacing(bool on) {
  placing = on;
  if (on) addingNodes = false;
  notify();
}

void AppState::setDrawingEdge(bool on) {
  if (on && !network()) return;  // drawing needs the problem's network
  drawingEdge = on;
  // Reset when switching on as well as off, so that a drawing never begins with a start left from
  // an earlier one.
  edgeStart.reset();
  placing = false;
  if (on) addingNodes = false;
  notify();
}

// While drawing, the first tap sets the start and the second tries the edge. The returned text is
// a note on why no edge was added; the other paths return none.
std::optional<std::string> AppState::tapNode(const std::string& id) {
  if (drawingEdge) {
    if (!edgeStart) {
      edgeStart = id;
      notify();
      return std::nullopt;
    }
    // Copied before the reset below, which destroys the stored string.
    const std::string start = *edgeStart;
    // Drawing ends with the second tap, whether or not the edge can be added.
    drawingEdge = false;
    edgeStart.reset();
    if (addEdge(start, id)) return std::nullopt;
    notify();
    // The drawn direction is explained first, the reverse one only if the first has no note.
    if (auto note = edgeProblem(start, id)) return note;
    return edgeProblem(id, start);
  }
  // On the solution tab, a node at either end of a connection toggles its highlight and the tab
  // stays. Any other node falls through to selectNode(), which switches to the nodes tab.
  if (tab == DataTab::solution) {
    for (const JsonObject& c : connections())
      if (textOf(c.get("from")) == id || textOf(c.get("to")) == id) {
        highlightNode(id);
        return std::nullopt;
      }
  }
  selectNode(id);
  return std::nullopt;
}

void AppState::tapMap(GeoPoint position) {
  if (addingNodes) {
    addNode(position);
  } else if (placing && node()) {
    edit([&](Scenario&) {
      node()->setPosition(position);
      // Placing is good for one tap.
      placing = false;
    });
  } else {
    return;
  }
  // Reached only when the tap added or moved a node, so the revision is read after that change.
  tapRevision = coordinatesRevision;
  if (selectedNode) addressOf(*selectedNode, position);
}

void AppState::toggleWideData() {
  // The limit lies just above the wide ratio 0.3, so a ratio of 0.3 counts as wide. From 0.6 the
  // first call stores 0.6 and sets 0.3, and the second returns to 0.6. With nothing remembered,
  // 0.6 is used.
  if (splitRatio > 0.31) {
    ratioBeforeWide = splitRatio;
    setSplitRatio(0.3, true);
  } else {
    setSplitRatio(ratioBeforeWide.value_or(0.6), true);
  }
}

}  // namespace app
