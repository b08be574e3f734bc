/*
 * Checks the data hash, the resolving of data variants and the scenario files kept under
 * tests/scenarios. The hash tests edit one base document piece by piece and compare hashes, which
 * shows what counts as data and how numbers and texts are written. The variant tests share the
 * document VARIANTS and look at the merged records, at the failure texts and at the source
 * scenario, which must stay as it was. The last test reads each scenario file and resolves the
 * variant of each of its problems.
 */
#include "carvantaCore/scenario/scenarioDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {
namespace {

using base::Json;

// Members keep the order of the record here, unlike in dataText: the expected text of a mode below
// has costPerKm before capacity.
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

Scenario::Ptr read(const std::string& text) { return Scenario::read(base::parseJson(text)); }

// The reference points into the scenario, so the caller must hold its Ptr for as long as the
// record is used.
const base::Record& nodeOf(const Scenario& s, std::size_t i) { return *s.record().records("nodes").at(i); }
const base::Record& edgeOf(const Scenario& s, std::size_t i) {
  return *s.record().recordMap("networks").at(0).second->records("edges").at(i);
}

// ---------------------------------------------------------------- data hash

TEST(DataHash, OfTheWorkedExample) {
  // The smallest document that is accepted: only id and nodes are required, so the rest of the
  // expected text consists of defaults. The name is given but must not appear.
  auto demo = read(R"({"id": "demo", "name": "Demo", "nodes": []})");
  EXPECT_EQ(demo->dataText(),
            R"({"commodities":[],"format":"carvanta","id":"demo","matrix":{"averageSpeed":null,"costPerHour":null,)"
            R"("costPerKm":null,"detourFactor":1.0,"matrixSource":"osm","noCache":false,"timeFactor":1.0,)"
            R"("travelmode":"car"},"modes":[],"networks":{},"nodes":[],"units":{"distance":"km","time":"h"},)"
            R"("variants":[],"vehicles":[],"version":1})");
  // Pins the text byte for byte. Adding a field to a record type or changing a default alters this
  // digest, and with it the hash of existing documents.
  EXPECT_EQ(demo->dataHash(), "sha256:be4b8218b464b3bfce2a2ba6f5a55292fbbe51e2486ad84218737316bf462e9b");

  // Defaults are filled in inside nested records too, and the edge's field from_ is written under
  // its document name, from.
  auto road = read(R"({"id": "demo", "nodes": [{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [1, 1]}],
                       "networks": {"road": {"edges": [{"from": "A", "to": "B"}]}}})");
  EXPECT_NE(road->dataText().find(
                R"("networks":{"road":{"directed":false,"edges":[{"capacity":null,"commodities":null,"directed":null,)"
                R"("fixedCost":null,"from":"A","minFlow":0,"modes":null,"to":"B","variants":null}]}})"),
            std::string::npos)
      << road->dataText();
}

TEST(DataHash, CoversTheDataAndNothingElse) {
  const std::string base = R"({"id": "S", "nodes": [{"id": "N1", "name": "Hub", "coordinates": [52, 13],
      "variants": {"V1": {"demand": 80}}}, {"id": "N2", "coordinates": [53, 14]}],
      "variants": [{"id": "V1"}],
      "networks": {"road": {"edges": [{"from": "N1", "to": "N2"}, {"from": "N2", "to": "N1"}]}}})";
  const std::string hash = read(base)->dataHash();
  // The prefix sha256: has 7 characters and the digest 64, which makes 71.
  ASSERT_EQ(hash.size(), 71u);
  EXPECT_EQ(hash.rfind("sha256:", 0), 0u);

  // Hashes a copy of the base document in which the first occurrence of one piece is replaced, so
  // each comparison differs from the base by a single edit.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    const auto at = text.find(from);
    // An ASSERT macro cannot be used here because the lambda returns a value. If the piece is
    // missing, replace throws std::out_of_range and the test still fails.
    EXPECT_NE(at, std::string::npos) << from;
    return read(text.replace(at, from.size(), to))->dataHash();
  };
  // Not data: the scenario's own name, description, source, schema reference and problems.
  EXPECT_EQ(
      with(R"({"id": "S",)", R"({"id": "S", "name": "x", "description": "d", "source": "TPPX",)"
                             R"( "$schema": "scenario.schema.json", "problems": [{"name": "P", "type": "tsp"}],)"),
      hash);
  // Members written in another order are the same data.
  EXPECT_EQ(with(R"("id": "N2", "coordinates": [53, 14])", R"("coordinates": [53, 14], "id": "N2")"), hash);
  // Data: names inside, variant values, the order of nodes and of edges.
  EXPECT_NE(with(R"("name": "Hub")", R"("name": "Depot")"), hash);
  // The hash covers the unresolved variant values of a node, not just its base values.
  EXPECT_NE(with(R"("demand": 80)", R"("demand": 81)"), hash);
  EXPECT_NE(with(R"({"from": "N1", "to": "N2"}, {"from": "N2", "to": "N1"})",
                 R"({"from": "N2", "to": "N1"}, {"from": "N1", "to": "N2"})"),
            hash);
  auto reordered = read(R"({"id": "S", "nodes": [{"id": "N2", "coordinates": [53, 14]},
      {"id": "N1", "name": "Hub", "coordinates": [52, 13], "variants": {"V1": {"demand": 80}}}],
      "variants": [{"id": "V1"}],
      "networks": {"road": {"edges": [{"from": "N1", "to": "N2"}, {"from": "N2", "to": "N1"}]}}})");
  EXPECT_NE(reordered->dataHash(), hash);

  // An absent integer default and a given real differ; an absent real default and a given 1 do not.
  EXPECT_NE(with(R"({"from": "N1", "to": "N2"})", R"({"from": "N1", "to": "N2", "minFlow": 0})"), hash);
  // The default of serviceTime is the integer 0 and is written as 0, while a given 0 is validated
  // as a real and written as 0.0.
  EXPECT_NE(with(R"("coordinates": [52, 13])", R"("coordinates": [52, 13], "serviceTime": 0)"), hash);
  // The default of costFactor is already the real 1.0, so a given 1 leads to the same text.
  EXPECT_EQ(with(R"("coordinates": [52, 13])", R"("coordinates": [52, 13], "costFactor": 1)"), hash);
  auto given = read(R"({"id": "S", "nodes": [], "networks": {"road": {"edges": []}}, "vehicles": [{"id": "T",
      "capacity": 5, "count": 2}]})");
  EXPECT_NE(given->dataText().find(R"("capacity":5.0,"count":2,)"), std::string::npos) << given->dataText();
}

TEST(DataHash, WritesTextsAsAscii) {
  struct Case {
    const char* given;    // the name as it stands in the document's JSON text
    const char* written;  // the name in the hash text
  } cases[] = {
      {R"(Köln \"Hbf\"\t😀/)", R"(K\u00f6ln \"Hbf\"\t\ud83d\ude00/)"},
      // Only printable ASCII stays as it is: DEL and the controls without a short escape become \u escapes.
      {R"(a\u007fb\u0001\b\f\r\n\\~)", R"(a\u007fb\u0001\b\f\r\n\\~)"},
  };
  for (const Case& c : cases) {
    auto s = read(std::string(R"({"id": "S", "nodes": [{"id": "N1", "name": ")") + c.given +
                  R"(", "coordinates": [50.9, 6.9]}]})");
    // The quotes around the name are part of the search, so a name with anything added before or
    // after it does not match.
    EXPECT_NE(s->dataText().find(std::string(R"("name":")") + c.written + "\""), std::string::npos) << s->dataText();
  }
}

// ---------------------------------------------------------------- data variants

const char* const VARIANTS = R"({
  "id": "S",
  "nodes": [
    {"id": "N1", "coordinates": [52, 13], "demand": 50, "serviceTime": 2, "costFactor": 2,
     "supplies": {"c1": 3, "c2": 7},
     "variants": {"V1": {"demand": 80, "supplies": {"c1": 5}},
                  "V3": {"demand": null, "serviceTime": null, "costFactor": null}}},
    {"id": "N2", "coordinates": [53, 14], "variants": {"V1": {}}},
    {"id": "N3", "coordinates": [54, 15]}
  ],
  "commodities": [{"id": "c1"}, {"id": "c2"}],
  "modes": [{"id": "truck"}, {"id": "rail"}],
  "variants": [{"id": "V1"}, {"id": "V2"}, {"id": "V3"}],
  "networks": {
    "road": {"edges": [{"from": "N1", "to": "N2", "minFlow": 1,
                        "modes": {"truck": {"costPerKm": 1}, "rail": {"costPerKm": 2}},
                        "variants": {"V1": {"modes": {"rail": {"costPerKm": 3}}, "minFlow": null}}},
                       {"from": "N2", "to": "N3"}]},
    "air": {"edges": [{"from": "N3", "to": "N1", "variants": {"V2": {"capacity": "M"}}}]}
  },
  "problems": [{"name": "base", "type": "mincostflow", "network": "road"},
               {"name": "peak", "type": "mincostflow", "network": "road", "variant": "V1"}]
})";

TEST(WithVariant, NoVariantIsTheScenarioItself) {
  auto s = read(VARIANTS);
  EXPECT_EQ(s->withVariant("").get(), s.get());
  // Without a variant nothing is merged, so the variant values are still in place.
  EXPECT_FALSE(nodeOf(*s, 0)["variants"].is_null());
}

TEST(WithVariant, MergesTheEntryOfTheVariantAndDropsEveryVariantValue) {
  // N1 has entries for V1 and V3, N2 an empty one for V1 and N3 none, so the merge meets a full,
  // an empty and a missing entry.
  auto s = read(VARIANTS);
  // Taken before any variant is resolved and compared again at the end, to show that merging works
  // on a copy.
  const std::string baseHash = s->dataHash();

  auto v1 = s->withVariant("V1");
  ASSERT_NE(v1.get(), s.get());
  EXPECT_EQ(canon(nodeOf(*v1, 0)["demand"]), "80.0");
  EXPECT_EQ(canon(nodeOf(*v1, 0)["supplies"]), R"({"c1":5.0})");  // the whole mapping is replaced
  EXPECT_EQ(canon(nodeOf(*v1, 0)["serviceTime"]), "2.0");         // not named: the base value
  EXPECT_TRUE(nodeOf(*v1, 0).given("demand"));
  // The entry names rail only, so truck is gone. Rail itself is validated as a new mode, with null
  // for what the entry leaves out.
  EXPECT_EQ(canon(edgeOf(*v1, 0)["modes"]),
            R"({"rail":{"costPerKm":3.0,"costPerHour":null,"fixedCost":null,"minFlow":null,"capacity":null}})");
  EXPECT_EQ(canon(edgeOf(*v1, 0)["minFlow"]), "0.0");  // set from null: the default, given
  EXPECT_TRUE(edgeOf(*v1, 0).given("minFlow"));

  auto v2 = s->withVariant("V2");
  EXPECT_EQ(canon(nodeOf(*v2, 0)["demand"]), "50.0");
  EXPECT_EQ(canon(nodeOf(*v2, 0)["supplies"]), R"({"c1":3.0,"c2":7.0})");
  // Networks keep document order, so index 1 is air, although it sorts before road.
  const auto networks = v2->record().recordMap("networks");
  EXPECT_EQ(networks.at(1).second->records("edges").at(0)->operator[]("capacity"), "M");

  auto v3 = s->withVariant("V3");
  // V3 sets three fields to null, and each falls back to its declared default, not to the base
  // value: demand goes from 50 to null, serviceTime from 2 to 0 and costFactor from 2 to 1.
  EXPECT_TRUE(nodeOf(*v3, 0)["demand"].is_null());
  EXPECT_EQ(canon(nodeOf(*v3, 0)["serviceTime"]), "0.0");
  EXPECT_EQ(canon(nodeOf(*v3, 0)["costFactor"]), "1.0");

  // A variant that nothing names, even an undeclared one: the base values.
  auto none = s->withVariant("V7");
  EXPECT_EQ(canon(nodeOf(*none, 0)["demand"]), "50.0");

  for (const auto& resolved : {v1, v2, v3, none}) {
    const base::Record& r = resolved->record();
    for (const base::Record* n : r.records("nodes")) {
      EXPECT_TRUE((*n)["variants"].is_null());
      // The member must be absent from the merged tree, not merely null, or it would count as
      // given.
      EXPECT_FALSE(n->given("variants"));
    }
    std::vector<std::string> order;
    for (const auto& [name, network] : r.recordMap("networks"))
      for (const base::Record* e : network->records("edges")) {
        order.push_back(name + ":" + (*e)["from_"].get<std::string>() + "-" + (*e)["to"].get<std::string>());
        EXPECT_TRUE((*e)["variants"].is_null());
      }
    // Merging must not reorder networks or edges: sorted names would put air first.
    EXPECT_EQ(order, (std::vector<std::string>{"road:N1-N2", "road:N2-N3", "air:N3-N1"}));
    // Problems and variant declarations are carried over whole; only the values at nodes and edges
    // are resolved.
    EXPECT_EQ(resolved->problems().size(), 2u);
    EXPECT_EQ(r.records("variants").size(), 3u);
  }
  // The scenario it was called on is untouched.
  EXPECT_EQ(s->dataHash(), baseHash);
  EXPECT_EQ(canon(nodeOf(*s, 0)["demand"]), "50.0");
}

TEST(WithVariant, RefusesAVariantThatBreaksARule) {
  struct Broken {
    const char* entry;
    const char* part;  // a piece of the failure text
  };
  // One fault each of a wrong type, of a reference to an undeclared commodity and of a value that
  // is not a list. The second passes the field types and is found only by a check across the
  // document.
  for (const Broken& b : {Broken{R"({"demand": "x"})", "nodes.0.demand: Input should be a number or 'M'"},
                          Broken{R"({"supplies": {"c9": 1}})", "Value error, node N1: unknown commodity c9"},
                          Broken{R"({"timeWindow": 5})", "nodes.0.timeWindow"}}) {
    std::string doc = std::string(R"({"id": "S", "variants": [{"id": "V1"}], "commodities": [{"id": "c1"}],
        "nodes": [{"id": "N1", "coordinates": [0, 0], "variants": {"V1": )") +
                      b.entry + "}}]}";
    // Reading succeeds because variant values are accepted as any value until they are merged.
    auto s = read(doc);
    try {
      s->withVariant("V1");
      FAIL() << b.entry;
    } catch (const ScenarioException& e) {
      const std::string text = e.what();
      // The text must begin with the variant's id and report exactly one error, so a fault may not
      // be listed twice.
      EXPECT_EQ(text.rfind("variant V1: 1 validation error for Scenario: ", 0), 0u) << text;
      EXPECT_NE(text.find(b.part), std::string::npos) << text;
      EXPECT_EQ(e.httpStatus(), 400);
    }
    // The faulty V1 values are dropped when another variant is resolved, so they cannot make it
    // fail.
    EXPECT_NO_THROW(s->withVariant("V2"));
  }
}

// ---------------------------------------------------------------- hand-made scenarios

std::filesystem::path scenarioFolder() {
  // Without the variable the folder is looked up from the working directory, so the test must then
  // run in the source root.
  const char* source = std::getenv("CARVANTA_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : ".") / "tests" / "scenarios";
}

TEST(ScenarioFixtures, ReadResolveEveryProblemAndHash) {
  std::size_t files = 0;
  std::vector<std::string> kinds;
  for (const auto& entry : std::filesystem::directory_iterator(scenarioFolder())) {
    if (entry.path().extension() != ".crva") continue;
    ++files;
    Scenario::Ptr s = Scenario::read(base::parseJson(base::readFile(entry.path())));
    EXPECT_EQ(s->dataHash().size(), 71u);
    EXPECT_FALSE(s->problems().empty()) << entry.path();
    for (const base::Record* problem : s->problems()) {
      // A problem without a variant has null here, which becomes the empty text and so resolves to
      // the scenario itself.
      const Json& variant = (*problem)["variant"];
      EXPECT_NO_THROW(s->withVariant(variant.is_string() ? variant.get<std::string>() : ""))
          << entry.path() << " " << (*problem)["name"];
      kinds.push_back((*problem)["type"].get<std::string>());
    }
  }
  // Without this count an empty folder would leave the loop with nothing to check.
  EXPECT_GE(files, 4u) << scenarioFolder();
  // Each problem type needs at least one scenario file that uses it, so a new entry in
  // PROBLEM_TYPES calls for a new problem there.
  for (std::string_view kind : PROBLEM_TYPES)
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

}  // namespace
}  // namespace carvantaCore
