// The loaders with any answers of the web services: a table, a route or a look-up
// is loaded from fake servers on 127.0.0.1 that serve the input's bodies, and
// ends in a result or an OsmException, never in a crash, a hang or a result that
// cannot be read.
//
// Input: the first byte picks the loader and the server type, the second one the
// step sizes and the look-up's options; the rest is a list of answers split at
// the byte 0x1e, each "<status> <body>" (status 200 when it has no leading
// digits). The answers are served in turn; later requests get the fake's own
// answer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fuzzInput_test.h"
#include "osm_data/osm_data.h"
#include "osm_data/testing/fakeServices.h"

namespace {

using base::Json;
using namespace osm_data;
namespace fakes = osm_data::testing;

struct Servers {
  fakes::FakeOrs ors;
  fakes::FakeOsrm osrm;
  fakes::FakePhoton photon;
  fakes::FakeNominatim nominatim;
  Servers() {
    for (fakes::FakeServer* s : all()) s->setRecording(false);
    fakes::FakePlace place;
    place.lat = 52.5163;
    place.lon = 13.3777;
    place.name = "Pariser Platz";
    place.street = "Pariser Platz";
    place.housenumber = "1";
    place.postcode = "10117";
    place.city = "Berlin";
    place.country = "Deutschland";
    place.countrycode = "de";
    photon.setPlaces({place});
    nominatim.setPlaces({place});
  }
  std::vector<fakes::FakeServer*> all() { return {&ors, &osrm, &photon, &nominatim}; }
};

std::vector<base::testing::FuzzAnswer> answersOf(std::string_view text) {
  std::vector<base::testing::FuzzAnswer> out;
  for (const std::string& chunk : base::testing::fuzzChunks(text)) out.push_back(base::testing::fuzzAnswer(chunk));
  return out;
}

Json points(std::size_t n) {
  static const double latLon[][2] = {
      {52.5163, 13.3777}, {52.5208, 13.4094}, {52.5075, 13.3903}, {52.4986, 13.4187}, {52.5300, 13.3850}};
  Json out = Json::array();
  for (std::size_t i = 0; i < n; ++i) out.push_back(Json::array({latLon[i][0], latLon[i][1]}));
  return out;
}

// A route or a table that a load reports as done must be readable by its user.
void checkPairs(const Json& list) {
  if (!list.is_array()) __builtin_trap();
  for (const Json& p : list)
    if (!p.is_array() || p.size() != 2) __builtin_trap();
}

void load(Servers& s, std::uint8_t pick, std::uint8_t shape) {
  const std::size_t n = 2 + shape % 4;  // 2 to 5 points
  const bool ors = pick % 2 == 0;
  const Json matrix = ors ? s.ors.matrixEntry() : s.osrm.matrixEntry();
  const Json routing = ors ? s.ors.routingEntry() : s.osrm.routingEntry();
  const Json geocoding = ors ? s.photon.entry() : s.nominatim.entry();
  auto conf = std::make_shared<Json>(fakes::configurationOf({matrix}, {routing}, {geocoding}, "", false));
  (*conf)["maxUrlTries"] = 1 + (shape >> 6) % 2;
  // Small steps, so that a table or a route takes several requests.
  (*conf)["servers"]["maxTableSize"] = 5 + (shape >> 2) % 8;
  (*conf)["servers"]["maxNodesInRoute"] = 2 + (shape >> 2) % 4;
  switch (pick / 2 % 5) {
    case 0: {
      Matrix m(points(n), nullptr, nullptr, conf);
      m.loadMatrix("car");
      if (m.distanceMatrix().size() != n || m.timeMatrix().size() != n) __builtin_trap();
      break;
    }
    case 1: {
      Routing r(points(n), conf);
      r.loadRoute((shape & 0x80) != 0 && ors ? "foot" : "car", (shape & 0x20) != 0 ? "full" : "simplified");
      checkPairs(r.route());
      (void)r.shifted();
      break;
    }
    case 2: {
      Geocoding g(conf);
      Json codes = (shape & 0x20) != 0 ? Json::array({"DE"}) : Json();
      Json near = (shape & 0x80) != 0 ? Json::array({52.5, 13.4}) : Json();
      g.loadCoordinates(Json::array({"Pariser Platz 1, Berlin", "10117 Berlin"}), 1 + shape % 3, codes, near);
      if (g.coordinates().size() != 2 || g.hits().size() != 2) __builtin_trap();
      for (const Json& c : g.coordinates())
        if (!c.is_null() && (!c.is_array() || c.size() != 2)) __builtin_trap();
      break;
    }
    case 3: {
      Geocoding g(conf);
      g.search("Pariser Platz 1 Berlin");
      (void)g.addresses();
      break;
    }
    default: {
      Geocoding g(conf);
      g.reverse(Json::array({52.5163, 13.3777}));
      (void)g.address();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Servers* servers = new Servers();
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<base::testing::FuzzAnswer> answers = answersOf(text);
  if (answers.size() > 64) return 0;
  for (fakes::FakeServer* s : servers->all()) {
    for (const base::testing::FuzzAnswer& a : answers) s->script(fakes::ScriptedAnswer{a.status, a.body});
  }
  try {
    load(*servers, data[0], data[1]);
  } catch (const OsmException&) {
  }
  for (fakes::FakeServer* s : servers->all()) s->clearScript();
  return 0;
}
