/*
 * Turns the arcs of a set into MathProg statements that list each node's heads and tails, and
 * places them in the translated data. addArcSets looks up the arcs of each directive, has
 * arcSetsData build their text and inserts the collected text in one step. arcSetsData fills two
 * Groups in one pass over the arcs, then writes the out arrays before the in arrays.
 */
#include "modra/arcSets.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace modra {

namespace {

// Members grouped by key, keys in the order of their first pair.
class Groups {
 public:
  void add(const std::string& key, const std::string& member) {
    // With the pairs (0,1), (2,0), (0,2) the third finds key 0 at position 0, so that group's
    // members become " 1 2" and no new group starts.
    auto [it, added] = positions_.try_emplace(key, groups_.size());
    if (added) groups_.emplace_back(key, std::string());
    std::string& members = groups_[it->second].second;
    members += ' ';
    members += member;
  }

  void write(std::string_view array, std::string& out) const {
    for (const auto& [key, members] : groups_) {
      out += "set ";
      out += array;
      out += '[';
      out += key;
      out += "] :=";
      out += members;
      out += ";\n";
    }
  }

 private:
  // Holds indexes into groups_, not pointers, since the vector moves its elements when it grows.
  std::unordered_map<std::string, std::size_t> positions_;
  std::vector<std::pair<std::string, std::string>> groups_;
};

}  // namespace

std::string arcSetsData(const ArcSets& directive, const ArcList& arcs) {
  Groups out, in;
  for (const ArcElement& arc : arcs) {
    if (arc.lead.empty()) {
      out.add(arc.tail, arc.head);
      in.add(arc.head, arc.tail);
    } else {
      out.add(arc.tail, "(" + arc.lead + "," + arc.head + ")");
      in.add(arc.head, "(" + arc.lead + "," + arc.tail + ")");
    }
  }
  std::string text;
  out.write(directive.out, text);
  in.write(directive.in, text);
  return text;
}

void addArcSets(const Directives& directives, TranslatedData& data, std::vector<Message>& messages) {
  if (directives.arcSets.empty()) return;
  std::string added;
  for (const ArcSets& directive : directives.arcSets) {
    auto found = data.arcs.find(directive.arcs);
    if (found == data.arcs.end()) {
      messages.push_back(errorMessage("directives", directive.location,
                                      "#@arc-sets: " + directive.arcs + " is no set of pairs or triples in the data"));
      // The other directives are still served, so one run reports every bad set.
      continue;
    }
    added += arcSetsData(directive, found->second);
  }
  static constexpr std::string_view kEnd = "end;\n";
  std::string& text = data.mathProg;
  // The size test keeps the subtraction from wrapping on data shorter than kEnd. Data without that
  // ending gets the arrays appended.
  const std::size_t at = text.size() >= kEnd.size() && std::string_view(text).substr(text.size() - kEnd.size()) == kEnd
                             ? text.size() - kEnd.size()
                             : text.size();
  text.insert(at, added);
}

}  // namespace modra
