// The types that the views of an opened document read, checked once when the
// file is opened, so that a bad file is refused with the place of the fault
// instead of failing later in some screen.
#include <string>

#include "app/model/scenario.h"

namespace app {

namespace {

// Being noreturn, it lets the checks go on after a failed test without an else branch: a pointer
// tested before the call can be used right after it. All faults leave as JsonFormatError, the type
// that parse throws itself.
[[noreturn]] void refuse(const std::string& message) { throw JsonFormatError(message); }

// Absent and null both pass, since the views read either as the default.
bool isTextOrNull(const Json* v) { return !v || v->isNull() || v->isString(); }
bool isBoolOrNull(const Json* v) { return !v || v->isNull() || v->isBool(); }

// A list of objects (absent or null is fine).
JsonArray objectList(const JsonObject& owner, std::string_view key, const std::string& place) {
  const Json* v = owner.find(key);
  if (!v || v->isNull()) return JsonArray();
  if (!v->isArray()) refuse(place + std::string(key) + " must be a list");
  for (const Json& item : v->asArray())
    if (!item.isObject()) refuse(place + std::string(key) + " must be a list of objects");
  // Returned only after all items have passed, so callers can use asObject on each item without
  // testing it again.
  return v->asArray();
}

void checkOptionalObject(const JsonObject& owner, std::string_view key, const std::string& place) {
  const Json* v = owner.find(key);
  if (v && !v->isNull() && !v->isObject()) refuse(place + std::string(key) + " must be an object");
}

// "variants" of a node or an edge: an object of override objects.
void checkOverrides(const JsonObject& item, const std::string& place) {
  const Json* v = item.find("variants");
  if (!v || v->isNull()) return;
  if (!v->isObject()) refuse(place + "variants must be an object");
  // A null entry is accepted because Values::own_ passes over it and Values::set replaces it with
  // an object.
  for (const auto& [id, own] : v->asObject())
    if (!own.isObject() && !own.isNull()) refuse(place + "variant " + id + " must be an object");
}

// The number counts from 1 and names the node only until its id is known to be a text; later
// messages use the id.
void checkNode(const JsonObject& node, std::size_t number) {
  const Json* id = node.find("id");
  if (!id || !id->isString()) refuse("node number " + std::to_string(number) + ": id must be a text");
  const std::string place = "node " + id->asString() + ": ";
  if (!isTextOrNull(node.find("name"))) refuse(place + "name must be a text");
  const Json* c = node.find("coordinates");
  // The order of the tests matters: the elements are touched only once the value is known to be a
  // list of two. Both [1, 2, 3] and ["1", 2] are refused.
  bool coordinatesOk =
      c && c->isArray() && c->asArray().size() == 2 && c->asArray()[0].isNumber() && c->asArray()[1].isNumber();
  if (!coordinatesOk) refuse(place + "coordinates [lat, lon] expected");
  if (const Json* roles = node.find("roles"); roles && !roles->isNull()) {
    if (!roles->isArray()) refuse(place + "roles must be a list of texts");
    // Stricter than Node::hasRole, which skips entries that are no text, because Node::roles reads
    // each entry as text.
    for (const Json& role : roles->asArray())
      if (!role.isString()) refuse(place + "roles must be a list of texts");
  }
  if (!isTextOrNull(node.find("address"))) refuse(place + "address must be a text");
  if (!isBoolOrNull(node.find("active"))) refuse(place + "active must be true or false");
  checkOverrides(node, place);
}

void checkNetwork(const std::string& name, const Json& value) {
  const std::string place = "network " + name + ": ";
  // A null is refused here, unlike for optional parts, since Scenario::networks reads each entry
  // as an object.
  if (!value.isObject()) refuse(place + "must be an object");
  JsonObject network = value.asObject();
  if (!isBoolOrNull(network.find("directed"))) refuse(place + "directed must be true or false");
  std::size_t number = 0;
  for (const Json& e : objectList(network, "edges", place)) {
    ++number;
    JsonObject edge = e.asObject();
    const Json* from = edge.find("from");
    const Json* to = edge.find("to");
    // If the second edge of network main has no "to", the message reads "network main: edge number
    // 2: from and to must be node ids".
    if (!from || !from->isString() || !to || !to->isString())
      refuse(place + "edge number " + std::to_string(number) + ": from and to must be node ids");
    const std::string edgePlace = place + "edge " + from->asString() + "-" + to->asString() + ": ";
    if (!isBoolOrNull(edge.find("directed"))) refuse(edgePlace + "directed must be true or false");
    checkOverrides(edge, edgePlace);
  }
}

void checkProblem(const JsonObject& problem, std::size_t number) {
  // Name and type are required because Problem reads both without a default.
  const Json* name = problem.find("name");
  if (!name || !name->isString()) refuse("problem number " + std::to_string(number) + ": name must be a text");
  const std::string place = "problem " + name->asString() + ": ";
  const Json* type = problem.find("type");
  if (!type || !type->isString()) refuse(place + "type must be a text");
  checkOptionalObject(problem, "parameters", place);
  if (!isTextOrNull(problem.find("network"))) refuse(place + "network must be a text");
  if (!isTextOrNull(problem.find("variant"))) refuse(place + "variant must be a text");
}

}  // namespace

void checkScenarioTypes(const JsonObject& document) {
  if (!isTextOrNull(document.find("id"))) refuse("id must be a text");
  checkOptionalObject(document, "units", "");
  checkOptionalObject(document, "matrix", "");
  for (auto [owner, member] : {std::pair{"units", "distance"}, std::pair{"units", "time"},
                               std::pair{"matrix", "matrixSource"}, std::pair{"matrix", "travelmode"}}) {
    const Json* v = document.find(owner);
    // The owner may still be null here, as the check above lets that pass, so it is tested again
    // before its member is read.
    if (v && v->isObject() && !isTextOrNull(v->asObject().find(member)))
      refuse(std::string(owner) + ": " + member + " must be a text");
  }
  std::size_t number = 0;
  // The number is raised before each call, so the first node is number 1; it starts again from 0
  // for the problems below.
  for (const Json& node : objectList(document, "nodes", "")) checkNode(node.asObject(), ++number);
  if (const Json* networks = document.find("networks"); networks && !networks->isNull()) {
    if (!networks->isObject()) refuse("networks must be an object");
    for (const auto& [name, network] : networks->asObject()) checkNetwork(name, network);
  }
  // Called for the check alone, with the result dropped. Fields inside these records are not
  // looked at, so an id in them may be something other than text, which is why the code that shows
  // or collects such ids converts them.
  objectList(document, "vehicles", "");
  objectList(document, "commodities", "");
  objectList(document, "modes", "");
  objectList(document, "variants", "");
  number = 0;
  for (const Json& problem : objectList(document, "problems", "")) checkProblem(problem.asObject(), ++number);
}

}  // namespace app
