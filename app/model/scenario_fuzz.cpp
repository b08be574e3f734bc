// Fuzzes the JSON reader and Scenario::parse: no input may crash them, a value
// read and written must read back to the same text, and every view read of an
// accepted scenario must work (parse refuses what the views cannot read).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/model/scenario.h"

namespace {

void readViews(const app::Scenario& s) {
  s.id();
  for (const app::Node& n : s.nodes()) {
    n.id();
    n.name();
    n.roles();
    n.position();
    n.address();
    n.active();
    for (std::string_view key : app::nodeVariantKeys) n[key];
  }
  for (const app::Network& net : s.networks()) {
    net.directed();
    for (const app::Edge& e : net.edges()) {
      e.from();
      e.to();
      e.directedIn(net);
    }
  }
  for (const app::Problem& p : s.problems()) {
    p.name();
    p.type();
    p.network();
    p.variant();
  }
  s.usesRoads();
  s.travelmode();
  for (const auto& v : s.variants()) app::Scenario::recordName(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  app::Json value;
  try {
    value = app::readJson(text);
  } catch (const app::JsonFormatError&) {
    return 0;
  }
  std::string written = app::writeJson(value);
  if (app::writeJson(app::readJson(written)) != written) std::abort();
  try {
    app::Scenario s = app::Scenario::parse(text);
    readViews(s);
    if (app::Scenario::parse(s.toText()).toText() != s.toText()) std::abort();
  } catch (const app::JsonFormatError&) {
  }
  return 0;
}
