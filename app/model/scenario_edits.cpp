// Structure edits of the scenario: adding and removing nodes, networks, problems
// and data variants, renaming a node and repairing every reference to it.
#include <algorithm>
#include <set>

#include "app/model/scenario.h"
#include "app/modules/modules.h"

namespace app {

namespace {

// With create, an absent or null list is stored through a copied handle and pushes to the result
// reach the document. Without it the result is detached and fit only for reading, while a list
// that is present is the stored one in both cases.
JsonArray listIn(const JsonObject& object, std::string_view key, bool create) {
  const Json* v = object.find(key);
  if (v && !v->isNull()) return v->asArray();
  JsonArray list;
  if (create) JsonObject(object).set(key, list);
  return list;
}

// Takes the result of find as it is: a null pointer or a value of another type is simply no match,
// so the number 5 does not equal the text "5".
bool isText(const Json* v, std::string_view text) { return v && v->isString() && v->asString() == text; }

// Whether a problem parameter may name nodes: a parameter that the problem's
// module reads as another kind of value (a choice such as "min", "M" for
// unlimited, a text) never does, even when a node's id reads the same, and nor
// does "commodities", the list of the problem's commodity ids. Parameters that the
// module does not describe are taken as possible references.
bool mayNameNodes(const Problem& problem, std::string_view key) {
  if (key == "commodities") return false;
  const ModuleSpec* module = moduleFor(problem.type());
  if (!module) return true;
  for (const std::vector<FieldSpec>* fields : {&module->parameters, &module->networkParameters})
    for (const FieldSpec& field : *fields)
      if (field.key == key) return field.kind == FieldKind::node;
  return true;
}

std::set<std::string> idsOf(const JsonArray& records) {
  std::set<std::string> ids;
  for (const Json& r : records) {
    const Json* id = r.asObject().find("id");
    if (id) ids.insert(id->isString() ? id->asString() : plainText(*id));
  }
  return ids;
}

// "prefix" followed by a number: the count of distinct ids plus 1, raised until free.
std::string freshId(const std::set<std::string>& ids, const std::string& prefix) {
  // With the ids N1 and N3 the search starts at 3, finds N3 taken and gives N4; the gap at N2 is
  // not filled.
  std::size_t n = ids.size() + 1;
  while (ids.count(prefix + std::to_string(n))) ++n;
  return prefix + std::to_string(n);
}

}  // namespace

Node Scenario::addNode(GeoPoint position, const std::vector<std::string>& roles) {
  return addNode(freshId(idsOf(listIn(data_, "nodes", false)), "N"), position, roles);
}

std::vector<Node> Scenario::addNodes(const std::vector<GeoPoint>& positions, const std::vector<std::string>& roles) {
  std::set<std::string> ids = idsOf(listIn(data_, "nodes", false));
  std::vector<Node> out;
  out.reserve(positions.size());
  for (GeoPoint position : positions) {
    const std::string id = freshId(ids, "N");
    // Each new id joins the set before the next one is chosen, so two positions never get the same
    // id: starting from N1 alone, three positions give N2, N3 and N4.
    ids.insert(id);
    out.push_back(addNode(id, position, roles));
  }
  return out;
}

Node Scenario::addNode(std::string_view id, GeoPoint position, const std::vector<std::string>& roles) {
  JsonArray nodes = listIn(data_, "nodes", true);
  JsonObject node;
  node.set("id", id);
  node.set("name", id);
  // A placeholder that view.setPosition below replaces with the rounded pair.
  node.set("coordinates", nullptr);
  JsonArray roleList;
  // The roles are stored as given, without the ordering and filtering that Node::setRoles does.
  for (const std::string& role : roles) roleList.push(role);
  node.set("roles", roleList);
  // The returned view has no variant, so values set through it go to the base object even while a
  // variant is active.
  const VariantId none;
  Node view(node, none);
  view.setPosition(position);
  nodes.push(node);
  return view;
}

Network Scenario::addNetwork(std::string_view name, bool directed) {
  const Json* v = data_.find("networks");
  if (!v || v->isNull()) data_.set("networks", JsonObject());
  JsonObject network;
  network.set("directed", directed);
  network.set("edges", JsonArray());
  data_.get("networks").asObject().set(name, network);
  return Network(std::string(name), network, activeVariant());
}

std::string Scenario::freeName_(std::string_view base) const {
  auto taken = [&](const std::string& name) { return problem(name).has_value(); };
  std::string name(base);
  // If Route and Route 2 are taken, the result is Route 3; a free base name is used unchanged.
  for (int n = 2; taken(name); ++n) name = std::string(base) + " " + std::to_string(n);
  return name;
}

Problem Scenario::addProblem(std::string_view type, std::string_view name, JsonObject parameters) {
  JsonObject problem;
  // The stored name can differ from the one asked for, so a caller that needs it has to read it
  // from the returned problem.
  problem.set("name", freeName_(name));
  problem.set("type", type);
  problem.set("parameters", parameters);
  listIn(data_, "problems", true).push(problem);
  return Problem(problem);
}

std::vector<std::pair<Problem, std::string>> Scenario::paramRefs_(std::string_view id) const {
  std::vector<std::pair<Problem, std::string>> refs;
  for (const Problem& p : problems()) {
    for (const auto& [key, value] : p.parameters()) {
      if (!mayNameNodes(p, key)) continue;
      // Gives one entry for each parameter that names the node, however often its list does so.
      // Only a text or the direct items of a list are compared; deeper nesting is not searched.
      // removeNode, renameNode and usages all rely on this, so they agree on what a reference is.
      bool refers = isText(&value, id);
      if (value.isArray())
        for (const Json& item : value.asArray()) refers = refers || isText(&item, id);
      if (refers) refs.emplace_back(p, key);
    }
  }
  return refs;
}

void Scenario::removeNode(std::string_view id) {
  JsonArray nodes = listIn(data_, "nodes", false);
  // Going backwards keeps the indexes still to come valid after an erase. With three nodes i takes
  // the values 2, 1 and 0, and testing before the decrement stops the unsigned index from
  // wrapping.
  for (std::size_t i = nodes.size(); i-- > 0;)
    if (isText(nodes[i].asObject().find("id"), id)) nodes.erase(i);
  for (const Network& network : networks()) {
    JsonArray edges = listIn(network.data(), "edges", true);
    for (std::size_t i = edges.size(); i-- > 0;) {
      JsonObject e = edges[i].asObject();
      if (isText(e.find("from"), id) || isText(e.find("to"), id)) edges.erase(i);
    }
  }
  for (const Json& v : listIn(data_, "vehicles", false)) {
    JsonObject vehicle = v.asObject();
    // The vehicle itself stays and only loses its depot.
    if (isText(vehicle.find("depot"), id)) vehicle.remove("depot");
  }
  for (const Json& n : nodes) {
    JsonObject node = n.asObject();
    if (isText(node.find("assignedTo"), id)) node.remove("assignedTo");
    if (isText(node.find("deliveryTo"), id)) node.remove("deliveryTo");
  }
  // The references are collected in full before the first edit, so no parameter object is changed
  // while it is being walked.
  for (auto& [problem, key] : paramRefs_(id)) {
    JsonObject parameters = problem.parameters();
    Json value = parameters.get(key);
    if (value.isArray()) {
      JsonArray list = value.asArray();
      for (std::size_t i = 0; i < list.size(); ++i)
        if (isText(&list[i], id)) {
          list.erase(i);
          break;
        }
    } else {
      // The key is removed and not set to null, because null can have a meaning of its own: a tsp
      // "endNode" of null stands for an open tour.
      parameters.remove(key);
    }
  }
}

std::vector<Usage> Scenario::usages(std::string_view id) const {
  std::vector<Usage> out;
  for (const Network& network : networks()) {
    std::int64_t n = 0;
    // Counts edges and not ends, so an edge from the node to itself adds one.
    for (const Edge& e : network.edges())
      if (isText(e.data().find("from"), id) || isText(e.data().find("to"), id)) ++n;
    if (n > 0) {
      JsonObject args;
      args.set("n", n);
      args.set("net", network.name());
      out.push_back({"ui.use.edges", args});
    }
  }
  for (const Json& v : listIn(data_, "vehicles", false)) {
    JsonObject vehicle = v.asObject();
    if (isText(vehicle.find("depot"), id)) {
      JsonObject args;
      Json vid = vehicle.get("id");
      args.set("vehicle", vid.isString() ? vid.asString() : plainText(vid));
      out.push_back({"ui.use.depot", args});
    }
  }
  for (std::string_view key : {"assignedTo", "deliveryTo"}) {
    for (const Node& node : nodes()) {
      if (isText(node.data().find(key), id)) {
        JsonObject args;
        args.set("node", node.name());
        out.push_back({key == "assignedTo" ? "ui.use.assigned" : "ui.use.deliveryTo", args});
      }
    }
  }
  for (const auto& [problem, key] : paramRefs_(id)) {
    JsonObject args;
    args.set("param", key);
    args.set("problem", problem.name());
    out.push_back({"ui.use.param", args});
  }
  return out;
}

void Scenario::renameNode(std::string_view oldId, std::string_view newId) {
  // Collected while the parameters still hold the old id, since a search for it after the renaming
  // would find nothing.
  auto refs = paramRefs_(oldId);
  for (const Json& n : listIn(data_, "nodes", false)) {
    JsonObject node = n.asObject();
    // The id and both references are handled in one pass, so a node that refers to itself stays
    // consistent.
    for (std::string_view key : {"id", "assignedTo", "deliveryTo"})
      if (isText(node.find(key), oldId)) node.set(key, newId);
  }
  for (const Network& network : networks()) {
    for (const Edge& e : network.edges()) {
      JsonObject edge = e.data();
      for (std::string_view key : {"from", "to"})
        if (isText(edge.find(key), oldId)) edge.set(key, newId);
    }
  }
  for (const Json& v : listIn(data_, "vehicles", false)) {
    JsonObject vehicle = v.asObject();
    if (isText(vehicle.find("depot"), oldId)) vehicle.set("depot", newId);
  }
  for (auto& [problem, key] : refs) {
    JsonObject parameters = problem.parameters();
    Json value = parameters.get(key);
    if (value.isArray()) {
      JsonArray renamed;
      // All occurrences are replaced and the order is kept: renaming N1 to A turns N1, N2, N1 into
      // A, N2, A.
      for (const Json& item : value.asArray()) renamed.push(isText(&item, oldId) ? Json(newId) : item);
      parameters.set(key, renamed);
    } else {
      parameters.set(key, newId);
    }
  }
}

void Scenario::removeProblem(std::string_view name) {
  JsonArray problems = listIn(data_, "problems", false);
  // Removes all problems of this name, not just the first.
  for (std::size_t i = problems.size(); i-- > 0;)
    if (isText(problems[i].asObject().find("name"), name)) problems.erase(i);
}

Problem Scenario::duplicateProblem(std::string_view name, std::string_view baseName) {
  JsonArray problems = listIn(data_, "problems", false);
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (!isText(problems[i].asObject().find("name"), name)) continue;
    // A copied handle would share its parameters with the original, so that editing one problem
    // would change both.
    JsonObject copy = problems[i].deepCopy().asObject();
    copy.set("name", freeName_(baseName));
    problems.insert(i + 1, copy);
    // Returning at once also ends the walk over the list that the insert has just changed.
    return Problem(copy);
  }
  throw std::out_of_range("problem " + std::string(name) + " not found");
}

// Gathers handles to the node and edge objects, the places where overrides are kept, so writes
// through them reach the document.
std::vector<JsonObject> Scenario::variantItems_() const {
  std::vector<JsonObject> items;
  for (const Json& n : listIn(data_, "nodes", false)) items.push_back(n.asObject());
  for (const Network& network : networks())
    for (const Edge& e : network.edges()) items.push_back(e.data());
  return items;
}

std::string Scenario::addVariant(std::string_view name, const VariantId& copyFrom) {
  JsonArray variants = listIn(data_, "variants", true);
  std::string id = freshId(idsOf(variants), "V");
  JsonObject variant;
  variant.set("id", id);
  variant.set("name", name);
  variants.push(variant);
  // Without a source nothing is written to the nodes and edges, and the new variant reads base
  // values throughout.
  if (copyFrom) {
    for (const JsonObject& item : variantItems_()) {
      const Json* overrides = item.find("variants");
      if (!overrides || !overrides->isObject()) continue;
      const Json* source = overrides->asObject().find(*copyFrom);
      // The deep copy keeps the two variants apart; with a shared object, an edit under one would
      // show in the other.
      if (source && source->isObject()) overrides->asObject().set(id, source->deepCopy());
    }
  }
  return id;
}

void Scenario::removeVariant(std::string_view id) {
  JsonArray variants = listIn(data_, "variants", false);
  for (std::size_t i = variants.size(); i-- > 0;)
    if (isText(variants[i].asObject().find("id"), id)) variants.erase(i);
  // Also drops a "variants" key that holds null, which listIn reads as an empty list.
  if (data_.contains("variants") && variants.empty()) data_.remove("variants");
  for (JsonObject item : variantItems_()) {
    const Json* overrides = item.find("variants");
    if (!overrides || !overrides->isObject()) continue;
    JsonObject all = overrides->asObject();
    // Overrides must go together with the record, because addVariant can give the id out again:
    // after V2 of V1 and V2 is removed, the next variant is V2 and would pick up any leftovers.
    all.remove(id);
    if (all.empty()) item.remove("variants");
  }
  for (const Problem& p : problems())
    if (p.variant() == id) Problem(p).setVariant(std::nullopt);
}

std::string Scenario::variantName(std::string_view id) const {
  for (const JsonObject& v : variants())
    if (isText(v.find("id"), id)) return recordName(v);
  // An id without a record is returned itself, so callers always have a text to show.
  return std::string(id);
}

std::string Scenario::recordName(const JsonObject& record) {
  const Json* name = record.find("name");
  if (name && name->isString() && !name->asString().empty()) return name->asString();
  Json id = record.get("id");
  return id.isString() ? id.asString() : plainText(id);
}

}  // namespace app
