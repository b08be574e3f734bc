/*
 * Checks that a table of record types, each a list of fields with value rules, turns parsed JSON
 * into typed records or into a list of errors. A test declares its record types as locals, passes
 * JSON text through the parser to validate, and compares the record, its dump or the errors with
 * exact canonical text. Types refer to one another by address (bases, nested records, union
 * members), so each is declared after the ones it names. The same declarations also drive the dump
 * options, tagged unions, field and record checks, equality and the generated JSON Schema, which
 * is why later tests reuse the same shapes.
 */
#include "base/record.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

// The value table feeds bare words such as NaN through here, so the parser has to accept them
// besides standard JSON.
Json parse(const std::string& text) { return parseJson(text); }
// With false the members keep the order in which the value holds them, so expected texts also pin
// member order; true, used by the canonical text test, sorts them. Whole reals are written with a
// fraction, so 2 and 2.0 are told apart.
std::string canon(const Json& v) { return writeCanonical(v, false); }

std::vector<std::string> names(const RecordType& t) {
  std::vector<std::string> out;
  for (const FieldSpec& f : t.fields()) out.push_back(f.key());
  return out;
}

// --------------------------------------------------------------- field order

TEST(RecordFieldOrder, FollowsTheReversedC3LinearisationAndKeepsFirstPlaces) {
  // Top declares no field and only forbids undeclared keys. It lies on both branches of the
  // diamond, so it has to come last in the linearisation and its setting has to reach the types
  // derived from it.
  RecordType top({.name = "Top", .extra = RecordType::Extra::Forbid});
  RecordType a({.name = "A", .bases = {&top}, .fields = {field("a", integer(), 1)}});
  RecordType b({.name = "B", .bases = {&top}, .fields = {field("b", integer(), 2)}});
  // AB linearises to AB, A, B, Top. Collecting fields from the far end gives nothing from Top,
  // then b, a and own.
  RecordType ab({.name = "AB", .bases = {&a, &b}, .fields = {field("own", integer(), 3)}});
  // The second base's fields come first: AB, A, B, Top read backwards.
  EXPECT_EQ(names(ab), (std::vector<std::string>{"b", "a", "own"}));
  std::vector<std::string> mro;
  for (const RecordType* t : ab.linearisation()) mro.push_back(t->name());
  EXPECT_EQ(mro, (std::vector<std::string>{"AB", "A", "B", "Top"}));

  // A deeper first base: its chain comes after the second base's.
  RecordType a2({.name = "A2", .bases = {&a}, .fields = {field("a2", integer(), 4)}});
  // C linearises to C, A2, A, B, Top; read backwards that yields b, a, a2. Walking the bases left
  // to right would give a, a2, b instead.
  RecordType c({.name = "C", .bases = {&a2, &b}});
  EXPECT_EQ(names(c), (std::vector<std::string>{"b", "a", "a2"}));

  // A field declared again takes the new declaration and keeps its first place.
  RecordType again({.name = "Again", .bases = {&ab}, .fields = {field("x", text(), "x"), field("a", real(), 9.5)}});
  // The redeclared a stays second although its declaration now comes from the most derived type;
  // only the new name x is appended.
  EXPECT_EQ(names(again), (std::vector<std::string>{"b", "a", "own", "x"}));
  // Validating an empty object fills in the defaults, which shows that a takes 9.5 from the new
  // declaration and not 1 from the old one.
  EXPECT_EQ(canon(again.validate(Json::object()).record->dump()), R"({"b":2,"a":9.5,"own":3,"x":"x"})");

  // No type below Top sets extra, so the ban is inherited here through three levels.
  EXPECT_TRUE(again.forbidsExtra());
}

// The base list asks for X before Y, while Y, being derived from X, has to precede it. No order
// satisfies both, and the constructor itself throws, so a bad hierarchy shows up before any input
// is validated.
TEST(RecordFieldOrder, RefusesBasesWithoutConsistentOrder) {
  RecordType x({.name = "X"});
  RecordType y({.name = "Y", .bases = {&x}});
  EXPECT_THROW(RecordType({.name = "Bad", .bases = {&x, &y}}), std::logic_error);
}

// --------------------------------------------------------------- scalar values

struct ValueCase {
  // Used only in failure messages, to tell the rows apart.
  const char* what;
  ValueSpec spec;
  // JSON text, so a text value needs its own quotes inside the C++ literal: "\"3\"" is the text 3
  // and "3" is the number.
  const char* input;
  const char* output;  // canonical text of the validated value; nullptr: refused
  // Read only when output is nullptr; accepted rows leave it null.
  const char* errorType;
  // Canonical text of the error's ctx member. When it stays nullptr for a refused row, the error
  // must have no ctx member at all, so a row whose rule reports a limit has to state it.
  const char* ctx = nullptr;
};

class RecordValues : public ::testing::TestWithParam<ValueCase> {};

// Wraps the rule in a record with one required field, so every row goes through the same path as a
// real field. Accepted rows compare the value the record holds, which shows conversions such as
// 3.0 to 3; refused rows must give one error placed at v.
TEST_P(RecordValues, ValidatesOneField) {
  const ValueCase& c = GetParam();
  RecordType t({.name = "T", .fields = {requiredField("v", c.spec)}});
  Json input = Json::object();
  input["v"] = parse(c.input);
  Validated r = t.validate(input);
  if (c.output != nullptr) {
    // ASSERT and not EXPECT, because the next line dereferences the record, which is there only
    // after a successful validation.
    ASSERT_TRUE(r.ok()) << c.what << ": " << writeProtocol(r.errors);
    EXPECT_EQ(canon((*r.record)["v"]), c.output) << c.what;
    return;
  }
  ASSERT_FALSE(r.ok()) << c.what;
  // One bad value must not be reported twice, for instance once for its type and again for its
  // range.
  ASSERT_EQ(r.errors.size(), 1u) << c.what << ": " << writeProtocol(r.errors);
  const Json& e = r.errors[0];
  EXPECT_EQ(e["type"], c.errorType) << c.what;
  EXPECT_EQ(e["loc"].at(0), "v") << c.what;
  EXPECT_FALSE(e["msg"].get<std::string>().empty());
  if (c.ctx != nullptr)
    EXPECT_EQ(canon(e["ctx"]), c.ctx) << c.what;
  else
    EXPECT_FALSE(e.contains("ctx")) << c.what;
}

// A pair whose first number lies within -90 to 90 and whose second lies within -180 to 180.
// number() keeps integers and reals as given, so [52.5, 13] comes back with 13 and not 13.0. Both
// ends of the length are fixed at 2: a wrong count gives a single length error. The nested
// validation and schema tests use it too.
const ValueSpec point = listOf().withPrefix({number().ge(-90).le(90), number().ge(-180).le(180)}).length(2, 2);

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordValues,
    ::testing::Values(
        ValueCase{"integer", integer(), "3", "3", nullptr},
        ValueCase{"integer from a whole real", integer(), "3.0", "3", nullptr},
        ValueCase{"integer with a fraction", integer(), "3.5", nullptr, "int_from_float"},
        ValueCase{"integer from true", integer(), "true", nullptr, "int_type"},
        ValueCase{"integer from text", integer(), "\"3\"", nullptr, "int_type"},
        ValueCase{"integer from NaN", integer(), "NaN", nullptr, "finite_number"},
        ValueCase{"integer from a huge real", integer(), "1e300", nullptr, "int_type"},
        ValueCase{"null refused", integer(), "null", nullptr, "int_type"},
        ValueCase{"null admitted", integer().orNull(), "null", "null", nullptr},
        ValueCase{"real from integer", real(), "2", "2.0", nullptr}, ValueCase{"real", real(), "2.5", "2.5", nullptr},
        ValueCase{"real from false", real(), "false", nullptr, "float_type"},
        ValueCase{"number keeps an integer", number(), "2", "2", nullptr},
        ValueCase{"number keeps a real", number(), "2.5", "2.5", nullptr},
        ValueCase{"text", text(), "\"a\"", "\"a\"", nullptr},
        ValueCase{"text from number", text(), "1", nullptr, "string_type"},
        ValueCase{"boolean", boolean(), "false", "false", nullptr},
        ValueCase{"boolean from 0", boolean(), "0", nullptr, "bool_type"},
        ValueCase{"choice", text().choices({"car", "foot"}), "\"foot\"", "\"foot\"", nullptr},
        ValueCase{"choice differs in case", text().choices({"car", "foot", "wheelchair"}), "\"Car\"", nullptr,
                  "literal_error", R"({"expected":"'car', 'foot' or 'wheelchair'"})"},
        ValueCase{"numeric choice", integer().choices({1}), "1.0", "1", nullptr},
        ValueCase{"numeric choice refused", integer().choices({1}), "2", nullptr, "literal_error",
                  R"({"expected":"1"})"},
        ValueCase{"gt 0 refuses 0", real().gt(0), "0", nullptr, "greater_than", R"({"gt":0})"},
        ValueCase{"gt 0 refuses NaN", real().gt(0), "NaN", nullptr, "greater_than", R"({"gt":0})"},
        ValueCase{"gt 0 admits 0.01", real().gt(0), "0.01", "0.01", nullptr},
        ValueCase{"ge 0 admits 0", real().ge(0), "0", "0.0", nullptr},
        ValueCase{"ge 0 refuses -0.5", real().ge(0), "-0.5", nullptr, "greater_than_equal", R"({"ge":0})"},
        ValueCase{"le 10", integer().ge(1).le(10), "11", nullptr, "less_than_equal", R"({"le":10})"},
        ValueCase{"list", listOf(), R"([1, "a", null, [2]])", R"([1,"a",null,[2]])", nullptr},
        ValueCase{"list from object", listOf(), "{}", nullptr, "list_type"},
        ValueCase{"map", mapOf(real()), R"({"a": 1})", R"({"a":1.0})", nullptr},
        ValueCase{"map from list", mapOf(), "[]", nullptr, "dict_type"},
        ValueCase{"any admits null", anyValue(), "null", "null", nullptr},
        ValueCase{"any of", anyOf({real(), text().choices({"M"})}, "a number or 'M'"), "\"M\"", "\"M\"", nullptr},
        ValueCase{"any of refused", anyOf({real(), text().choices({"M"})}, "a number or 'M'"), "\"m\"", nullptr,
                  "value_type"},
        ValueCase{"any of keeps the first fit", anyOf({integer(), real()}, "a number"), "2.0", "2", nullptr},
        ValueCase{"point", point, "[52.5, 13]", "[52.5,13]", nullptr},
        ValueCase{"point too short", point, "[52.5]", nullptr, "too_short",
                  R"({"field_type":"List","min_length":2,"actual_length":1})"},
        ValueCase{"point too long", point, "[1, 2, 3]", nullptr, "too_long",
                  R"({"field_type":"List","max_length":2,"actual_length":3})"}));

// Puts one fault of each kind at a different depth of a single input, so the test fixes both the
// loc paths and the order in which errors are collected. Validation goes on after a fault: the bad
// second item does not hide the third one or the fields after it.
TEST(RecordValidation, ReportsNestedPlacesAndTheirInputs) {
  RecordType inner({.name = "Inner",
                    .extra = RecordType::Extra::Forbid,
                    .fields = {requiredField("x", integer()), field("y", text().orNull(), nullptr)}});
  RecordType outer({.name = "Outer",
                    .extra = RecordType::Extra::Forbid,
                    .fields = {requiredField("items", listOf(recordOf(inner))),
                               field("byName", mapOf(recordOf(inner)), Json::object()),
                               field("points", listOf(point), Json::array()), requiredField("need", boolean())}});
  // Of the items, the first is valid, the second has a wrong x and an undeclared z, and the third
  // is no mapping. The record under k lacks x, 95 exceeds the limit of 90, need is absent and
  // extra is undeclared: seven errors in all.
  Json input = parse(R"({"items": [{"x": 1}, {"x": "a", "z": 0}, 5],
                         "byName": {"k": {}}, "points": [[0, 0], [95, 0]], "extra": 1})");
  Validated r = outer.validate(input);
  ASSERT_FALSE(r.ok());
  std::vector<std::string> got;
  for (const Json& e : r.errors) got.push_back(canon(e["loc"]) + " " + e["type"].get<std::string>());
  // Field order first, inner records in document order, undeclared keys last.
  EXPECT_EQ(got, (std::vector<std::string>{R"(["items",1,"x"] int_type)", R"(["items",1,"z"] extra_forbidden)",
                                           R"(["items",2] model_type)", R"(["byName","k","x"] missing)",
                                           R"(["points",1,0] less_than_equal)", R"(["need"] missing)",
                                           R"(["extra"] extra_forbidden)"}));
  // A missing member's input is the mapping that lacks it.
  EXPECT_EQ(canon(r.errors[3]["input"]), "{}");
  // Error 5 is the missing need of the outer record, so its input is the whole document; error 3
  // above concerns the inner record under k and shows only that empty mapping.
  EXPECT_EQ(canon(r.errors[5]["input"]), canon(input));
  // For an undeclared key the input is the value found under it, here the 0 of z.
  EXPECT_EQ(r.errors[1]["input"], 0);
  // The text joins the loc parts with dots, list indexes included, and the heading counts the
  // errors passed in, so a caller can report a selection of them.
  EXPECT_EQ(errorsText("Outer", Json::array({r.errors[0], r.errors[5]})),
            "2 validation errors for Outer: items.1.x: Input should be a valid integer; need: Field required");
  // A single error takes the singular heading. The message of a model_type error names the
  // expected record type.
  EXPECT_EQ(errorsText("Outer", Json::array({r.errors[2]})),
            "1 validation error for Outer: items.2: Input should be a valid dictionary or instance of Inner");
}

// Covers three outcomes: a ban inherited from a base, the silent drop when extra is left unset,
// and input that is no object at all.
TEST(RecordValidation, UndeclaredKeysAreRefusedOrDroppedByConfiguration) {
  RecordType strict(
      {.name = "Strict", .extra = RecordType::Extra::Forbid, .fields = {field("travelmode", text(), "car")}});
  RecordType derived({.name = "Derived", .bases = {&strict}});
  RecordType loose({.name = "Loose", .fields = {requiredField("id", text())}});
  // Keys are compared with their case, so travelMode does not fill travelmode. The field takes its
  // default, which leaves the undeclared key as the only error.
  Validated r = derived.validate(parse(R"({"travelMode": "car"})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(
      canon(r.errors),
      R"([{"type":"extra_forbidden","loc":["travelMode"],"msg":"Extra inputs are not permitted","input":"car"}])");
  // Dropped means that the key is gone from the record as well: solution does not come back in the
  // dump.
  Validated l = loose.validate(parse(R"({"id": "a", "solution": {}})"));
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(canon(l.record->dump()), R"({"id":"a"})");
  // A fault of the outermost value itself has an empty loc, since no field or index leads to it.
  EXPECT_EQ(canon(strict.validate(parse("[1]")).errors[0]["loc"]), "[]");
}

// --------------------------------------------------------------- defaults, given fields, dump

TEST(RecordDump, DefaultsAreTakenAsWrittenAndGivenFieldsRemembered) {
  RecordType units({.name = "Units",
                    .extra = RecordType::Extra::Forbid,
                    .fields = {field("distance", text().choices({"m", "km"}), "km"), field("time", text(), "h")}});
  // The field is called from_ in the code and from in documents. Input may use either spelling,
  // while field access takes only the field name.
  RecordType edge({.name = "Edge",
                   .extra = RecordType::Extra::Forbid,
                   .fields = {requiredField("from_", text()).withAlias("from"), requiredField("to", text()),
                              field("minFlow", real(), 0)}});
  // The default of odd breaks its own integer rule on purpose: defaults are not validated, so it
  // comes out unchanged. For the same reason serviceTime dumps as 0 when left out but as 0.0 when
  // a document gives 0.
  RecordType doc(
      {.name = "Doc",
       .extra = RecordType::Extra::Forbid,
       .fields = {field("serviceTime", real(), 0), field("odd", integer(), "not checked"),
                  field("units", recordOf(units), Json::object()),
                  field("edges", listOf(recordOf(edge)), Json::array()), field("name", text().orNull(), nullptr)}});

  Validated empty = doc.validate(Json::object());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(canon(empty.record->dump()),
            R"({"serviceTime":0,"odd":"not checked","units":{"distance":"km","time":"h"},"edges":[],"name":null})");
  // Values filled in from defaults do not count as given, neither here nor in the units record
  // built from the empty default object.
  EXPECT_TRUE(empty.record->givenFields().empty());
  EXPECT_TRUE(empty.record->record("units").givenFields().empty());

  // Here name is given as null, which equals its default but still counts as given. The edges use
  // one spelling each, and units gives only time, so distance must come from the inner default.
  Json input = parse(R"({"serviceTime": 0, "name": null, "units": {"time": "min"},
                         "edges": [{"from": "N1", "to": "N2"}, {"from_": "N2", "to": "N3", "minFlow": 1}]})");
  Validated r = doc.validate(input);
  ASSERT_TRUE(r.ok()) << writeProtocol(r.errors);
  const Record& rec = *r.record;
  EXPECT_EQ(canon(rec["serviceTime"]), "0.0");  // a given number is held as a real
  EXPECT_TRUE(rec.given("name"));
  EXPECT_FALSE(rec.given("odd"));
  EXPECT_EQ(rec.record("units")["distance"], "km");
  ASSERT_EQ(rec.records("edges").size(), 2u);
  EXPECT_EQ((*rec.records("edges")[1])["from_"], "N2");
  EXPECT_EQ(rec["edges"][0]["from_"], "N1");  // field access is by field name

  // Without options the dump writes aliases and defaults. Both edges come out with from, whichever
  // spelling they came in with; minFlow is 0 where defaulted and 1.0 where given.
  EXPECT_EQ(canon(rec.dump()),
            R"({"serviceTime":0.0,"odd":"not checked","units":{"distance":"km","time":"min"},)"
            R"("edges":[{"from":"N1","to":"N2","minFlow":0},{"from":"N2","to":"N3","minFlow":1.0}],"name":null})");
  // onlyGiven reaches into nested records too: distance and the first minFlow disappear, although
  // units and edges themselves were given. The field name was given as well, and only exclude
  // removes it.
  EXPECT_EQ(
      canon(rec.dump({.byAlias = true, .onlyGiven = true, .exclude = {"name"}})),
      R"({"serviceTime":0.0,"units":{"time":"min"},"edges":[{"from":"N1","to":"N2"},{"from":"N2","to":"N3","minFlow":1.0}]})");
  EXPECT_EQ(canon(rec.dump({.byAlias = false})["edges"][0]), R"({"from_":"N1","to":"N2","minFlow":0})");

  // The dump validates again to an equal record (the unchecked default left out).
  Validated again = doc.validate(rec.dump({.exclude = {"odd"}}));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again.record, rec);

  // Both spellings of an aliased key at once are ambiguous: the second is refused.
  Validated both = edge.validate(parse(R"({"from": "A", "from_": "B", "to": "C"})"));
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(canon(both.errors[0]["loc"]), R"(["from_"])");

  EXPECT_THROW(rec["nope"], std::out_of_range);
  // The field exists but holds text or null, not a record, and asking for a record there throws
  // just like an unknown name.
  EXPECT_THROW(rec.record("name"), std::out_of_range);
}

// The map is returned as pairs in document order, not sorted: road stays before rail, so index 1
// is rail. Both records are reached by pointer and keep their own given marks.
TEST(RecordDump, MapsOfRecordsKeepTheirKeys) {
  RecordType net({.name = "Network", .fields = {field("directed", boolean(), false)}});
  RecordType doc({.name = "Doc", .fields = {field("networks", mapOf(recordOf(net)), Json::object())}});
  Validated r = doc.validate(parse(R"({"networks": {"road": {}, "rail": {"directed": true}}})"));
  ASSERT_TRUE(r.ok());
  auto nets = r.record->recordMap("networks");
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[1].first, "rail");
  EXPECT_EQ((*nets[1].second)["directed"], true);
  EXPECT_FALSE(nets[0].second->given("directed"));
}

TEST(RecordDump, RecordsDeepInsideListsAndMapsAreWrittenByTheirOwnDumps) {
  RecordType edge(
      {.name = "Edge", .fields = {requiredField("from_", text()).withAlias("from"), field("minFlow", real(), 0)}});
  // The field plain has untyped content. An object inside it is plain data even when it looks like
  // an edge, so its from_ key must survive every dump without being turned into from.
  RecordType doc(
      {.name = "Doc",
       .fields = {field("routes", mapOf(listOf(recordOf(edge).orNull())), Json::object()),
                  field("first", recordOf(edge).orNull(), nullptr), field("plain", mapOf(listOf()), Json::object())}});
  Validated r = doc.validate(parse(R"({"routes": {"b": [{"from": "N1"}, null, {"from_": "N2", "minFlow": 2}], "a": []},
                                       "first": {"from": "N3"}, "plain": {"k": [1, {"from_": "x"}]}})"));
  ASSERT_TRUE(r.ok()) << writeProtocol(r.errors);
  EXPECT_EQ(canon(r.record->dump()),
            R"({"routes":{"b":[{"from":"N1","minFlow":0},null,{"from":"N2","minFlow":2.0}],"a":[]},)"
            R"("first":{"from":"N3","minFlow":0},"plain":{"k":[1,{"from_":"x"}]}})");
  // The options have to pass through the map, the list and the null beside the records: the
  // defaulted minFlow goes, while the null and the empty list a stay, as they belong to the given
  // value.
  EXPECT_EQ(canon(r.record->dump({.byAlias = true, .onlyGiven = true})),
            R"({"routes":{"b":[{"from":"N1"},null,{"from":"N2","minFlow":2.0}],"a":[]},)"
            R"("first":{"from":"N3"},"plain":{"k":[1,{"from_":"x"}]}})");
  // By field name the dump is what the fields hold.
  Json byName = r.record->dump({.byAlias = false});
  EXPECT_EQ(canon(byName["routes"]), canon((*r.record)["routes"]));
  EXPECT_EQ(canon(byName["first"]), R"({"from_":"N3","minFlow":0})");
  // records() gathers the records of the whole field in order through nested containers and skips
  // nulls: two from b and none from the empty a.
  EXPECT_EQ(r.record->records("routes").size(), 2u);
}

// A record inside a field is held once, by its own record; reading the field
// writes the value with the records in it as their dumps by field name, the same
// value for every reader, also for readers that come at once.
TEST(RecordDump, FieldsThatHoldRecordsReadAsTheirDumpsByFieldName) {
  RecordType mode({.name = "Mode", .fields = {field("cost", real(), 1.5)}});
  RecordType edge({.name = "Edge",
                   .fields = {requiredField("from_", text()).withAlias("from"), field("minFlow", real(), 0),
                              field("modes", mapOf(recordOf(mode)).orNull(), nullptr)}});
  RecordType doc({.name = "Doc",
                  .fields = {field("edges", listOf(recordOf(edge).orNull()), Json::array()),
                             field("first", recordOf(edge).orNull(), nullptr),
                             field("either", anyOf({real(), recordOf(mode)}, "a number or a mode"), 0)}});
  // The object under either fails the first alternative, real, and so is read as a Mode record;
  // the edges again mix both spellings and include a null.
  const Json input = parse(R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2}}}, null, {"from_": "B"}],
                               "first": {"from": "C", "minFlow": 1}, "either": {"cost": 3}})");
  Validated r = doc.validate(input);
  ASSERT_TRUE(r.ok()) << writeProtocol(r.errors);
  const Record& rec = *r.record;

  // One slot for each thread, sized before the threads start, so the readers write to separate
  // elements and need no lock among themselves.
  std::vector<const Json*> seen(4, nullptr);
  std::vector<std::thread> readers;
  // k is captured by value because the loop goes on changing it while the threads run. This is the
  // first read of edges, so the threads may compete to build its value.
  for (std::size_t k = 0; k < seen.size(); ++k) readers.emplace_back([&, k] { seen[k] = &rec["edges"]; });
  for (std::thread& t : readers) t.join();
  // Compares addresses, not contents: every reader must be handed the one stored value, not a copy
  // of its own.
  for (const Json* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(canon(*seen[0]),
            R"([{"from_":"A","minFlow":0,"modes":{"rail":{"cost":2.0}}},null,{"from_":"B","minFlow":0,"modes":null}])");
  EXPECT_EQ(canon(rec["first"]), R"({"from_":"C","minFlow":1.0,"modes":null})");
  EXPECT_EQ(canon(rec["either"]), R"({"cost":3.0})");
  EXPECT_EQ(canon((*rec.records("edges")[0])["modes"]), R"({"rail":{"cost":2.0}})");
  // The null between the two edges is not counted, so index 1 in records("edges") is the third
  // element of the list.
  EXPECT_EQ(rec.records("edges").size(), 2u);
  EXPECT_EQ(rec.record("first")["minFlow"], 1.0);

  // Equal records compare equal also where their records were never read; a
  // difference deep inside a record, or a record against a null, makes them differ.
  struct Case {
    const char* name;
    const char* input;
    // Expected result of comparing the parsed input with rec, tested in both directions.
    bool equal;
  };
  // The first row differs from the input above only in spelling: from against from_, 2.0 against
  // 2. Each later row changes one thing, such as a cost of 2.5, the key road for rail, or a record
  // and a null trading places.
  const Case cases[] = {
      {"same", R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2.0}}}, null, {"from": "B"}],
                  "first": {"from_": "C", "minFlow": 1}, "either": {"cost": 3}})", true},
      {"deep value", R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2.5}}}, null, {"from": "B"}],
                        "first": {"from": "C", "minFlow": 1}, "either": {"cost": 3}})", false},
      {"mode key", R"({"edges": [{"from": "A", "modes": {"road": {"cost": 2}}}, null, {"from": "B"}],
                      "first": {"from": "C", "minFlow": 1}, "either": {"cost": 3}})", false},
      {"record for null", R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2}}}, {"from": "B"}, null],
                             "first": {"from": "C", "minFlow": 1}, "either": {"cost": 3}})", false},
      {"nested field", R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2}}}, null, {"from": "B"}],
                          "first": {"from": "C", "minFlow": 2}, "either": {"cost": 3}})", false},
      {"number for record", R"({"edges": [{"from": "A", "modes": {"rail": {"cost": 2}}}, null, {"from": "B"}],
                               "first": {"from": "C", "minFlow": 1}, "either": 3})", false},
  };
  for (const Case& c : cases) {
    Validated other = doc.validate(parse(c.input));
    ASSERT_TRUE(other.ok()) << c.name;
    // rec has had its fields read by now and other has not, so equality must not depend on whether
    // a field's readable value has been built yet.
    EXPECT_EQ(*other.record == rec, c.equal) << c.name;
    EXPECT_EQ(rec == *other.record, c.equal) << c.name;
  }
}

// The canonical text is written from the record without its dump: it must be the
// dump's sorted text whatever the aliases do to the order of the keys, wherever
// the records sit (lists, mappings, lists in mappings, nulls beside them) and
// whichever fields the options leave out.
TEST(RecordDump, CanonicalTextIsTheSortedTextOfTheDump) {
  // The aliases are chosen to move keys: z_ sorts after cost by field name, but its alias a sorts
  // before it. In the same way zz in Doc moves from last to first as b. A writer that sorted by
  // field name would fail under the default options.
  RecordType mode({.name = "Mode", .fields = {field("cost", real(), 1.5), field("z_", text(), "x").withAlias("a")}});
  RecordType edge({.name = "Edge",
                   .fields = {requiredField("from_", text()).withAlias("from"), field("minFlow", real(), 0),
                              field("modes", mapOf(recordOf(mode)).orNull(), nullptr)}});
  RecordType doc({.name = "Doc",
                  .fields = {field("zz", integer(), 7).withAlias("b"), requiredField("id", text()),
                             field("routes", mapOf(listOf(recordOf(edge).orNull())), Json::object()),
                             field("first", recordOf(edge).orNull(), nullptr),
                             field("plain", mapOf(listOf()), Json::object()), field("name", text(), "\u00e9t\u00e9")}});
  // Holds non-ASCII text both as a value and as a map key, an empty list, a list holding only a
  // null, and an untyped object whose keys are out of order, so sorting has to reach into plain
  // values too.
  Validated r =
      doc.validate(parse(R"({"id": "D\u00fc", "routes": {"b": [{"from": "N1", "modes": {"rail": {}, "car": {"a": "y"}}},
                                       null, {"from_": "N2", "minFlow": 2}], "a": [], "\u00e4": [null]},
                                       "first": {"from": "N3"}, "plain": {"k": [1, {"z": "x", "a": 2}]}})"));
  ASSERT_TRUE(r.ok()) << writeProtocol(r.errors);
  // The excluded zz is a field name even though the same options write that field under its alias
  // b: exclude goes by field name, not by the written key.
  const std::vector<Record::DumpOptions> options = {
      {},
      {.byAlias = true, .onlyGiven = true},
      {.byAlias = false},
      {.byAlias = true, .onlyGiven = false, .exclude = {"name", "zz", "routes"}},
  };
  for (std::size_t k = 0; k < options.size(); ++k) {
    SCOPED_TRACE(k);
    // The sorted text of the dump is the reference here, so a change to the dump's rules has to be
    // made in the direct writer as well.
    EXPECT_EQ(r.record->canonicalText(options[k]), writeCanonical(r.record->dump(options[k]), true));
  }
  // A literal text beside the comparison above, which would still pass if both ways of writing
  // went wrong together. It shows the default 7 under b, the keys sorted, and the non-ASCII letter
  // written as an escape.
  EXPECT_EQ(r.record->canonicalText({.exclude = {"routes", "plain", "name"}}),
            R"({"b":7,"first":{"from":"N3","minFlow":0,"modes":null},"id":"D\u00fc"})");
  Validated none = doc.validate(parse(R"({"id": "e"})"));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.record->canonicalText({.onlyGiven = true}), R"({"id":"e"})");
}

// --------------------------------------------------------------- unions

TEST(RecordUnion, ChoosesTheMemberByItsTagBeforeAnyOtherField) {
  // The members share a type field that admits a single value each, and that value serves as the
  // tag. The tag alone picks the member; the other fields are then checked against that member
  // only.
  RecordType base({.name = "Base", .extra = RecordType::Extra::Forbid});
  RecordType a({.name = "A",
                .bases = {&base},
                .fields = {field("type", text().choices({"a"}), "a"), requiredField("n", integer())}});
  RecordType b({.name = "B", .bases = {&base}, .fields = {field("type", text().choices({"b"}), "b")}});
  UnionType either("Either", {&a, &b});
  EXPECT_EQ(either.tags(), (std::vector<std::string>{"a", "b"}));

  Validated ok = either.validate(parse(R"({"type": "b"})"));
  ASSERT_TRUE(ok.ok());
  // The record refers to the very RecordType it was validated by, so callers can tell the members
  // apart by address, and the type has to outlive its records.
  EXPECT_EQ(&ok.record->type(), &b);

  // The chosen member's own errors, with the locs of that member alone.
  Validated bad = either.validate(parse(R"({"type": "a", "n": "x", "m": 1})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(canon(bad.errors[0]["loc"]), R"(["n"])");
  EXPECT_EQ(canon(bad.errors[1]["loc"]), R"(["m"])");
  EXPECT_EQ(bad.errors.size(), 2u);

  struct TagCase {
    const char* input;
    const char* type;
  };
  // Each row stops at the tag, so there is one error with an empty loc. The second row also
  // carries a bad n, which goes unreported because no member was chosen. A null or numeric tag
  // counts as invalid, not as absent.
  for (TagCase c :
       {TagCase{R"({"n": 1})", "union_tag_not_found"}, TagCase{R"({"type": "c", "n": "x"})", "union_tag_invalid"},
        TagCase{R"({"type": null})", "union_tag_invalid"}, TagCase{R"({"type": 5})", "union_tag_invalid"},
        TagCase{"[]", "model_attributes_type"}}) {
    Validated r = either.validate(parse(c.input));
    ASSERT_EQ(r.errors.size(), 1u) << c.input;
    EXPECT_EQ(r.errors[0]["type"], c.type) << c.input;
    EXPECT_EQ(canon(r.errors[0]["loc"]), "[]") << c.input;
  }
  Validated unknown = either.validate(parse(R"({"type": "c"})"));
  EXPECT_EQ(unknown.errors[0]["msg"],
            "Input tag 'c' found using 'type' does not match any of the expected tags: 'a', 'b'");

  // Inside a field, the errors are under the field's place.
  RecordType holder({.name = "Holder", .fields = {requiredField("items", listOf(unionOf(either)))}});
  Validated h = holder.validate(parse(R"({"items": [{"type": "b"}, {"type": "a"}]})"));
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(canon(h.errors[0]["loc"]), R"(["items",1,"n"])");
  Validated hOk = holder.validate(parse(R"({"items": [{"type": "b"}]})"));
  ASSERT_TRUE(hOk.ok());
  EXPECT_EQ(&hOk.record->records("items")[0]->type(), &b);

  // The type field admits any text here, so there is no fixed value to use as a tag, and building
  // the union throws.
  RecordType untagged({.name = "U", .fields = {field("type", text(), "u")}});
  EXPECT_THROW(UnionType("Bad", {&untagged}), std::logic_error);
}

// --------------------------------------------------------------- checks

TEST(RecordChecks, RunOnValidRecordsOnlyAndStopAtTheFirstFinding) {
  // Counts runs of both record checks together, so the totals below show which of them ran.
  int checked = 0;
  // A field check sees the raw input before the field's own rule has vetted it, so it has to test
  // for an array itself. Its finding takes the place of the rule's error: facility is not among
  // the choices, yet only the retirement message is reported.
  FieldCheck noFacility = [](const Json& raw) -> std::optional<FieldError> {
    if (raw.is_array())
      for (const Json& r : raw)
        if (r == "facility") return FieldError{"value_error", "Value error, the role facility is retired"};
    return std::nullopt;
  };
  // Reads lo and hi, which only the derived type declares, and get<double>() needs them to be
  // numbers. Both hold because record checks run on a fully validated record, defaults included.
  RecordType base({.name = "Base", .check = [&](const Record& r, ErrorList& errors) {
                     ++checked;
                     if (r["lo"].get<double>() > r["hi"].get<double>())
                       errors.add("value_error", "Value error, lo above hi", r.dump());
                   }});
  // Node adds its own check to the inherited one; the base's check runs first. This one always
  // reports a finding, so any result without it proves that the run ended earlier.
  RecordType node(
      {.name = "Node",
       .bases = {&base},
       .fields = {field("lo", real(), 0), field("hi", real(), 1),
                  field("roles", listOf(text().choices({"customer"})), Json::array()).withCheck(noFacility)},
       .check = [&](const Record&, ErrorList& errors) {
         ++checked;
         errors.addAt("hi", "value_error", "Value error, second check", nullptr);
       }});

  // Both fields fail, lo by its type and roles by the field check, so neither record check may run
  // and the count stays 0.
  Validated faulty = node.validate(parse(R"({"lo": "x", "roles": ["facility"]})"));
  ASSERT_EQ(faulty.errors.size(), 2u);
  EXPECT_EQ(faulty.errors[1]["msg"], "Value error, the role facility is retired");
  EXPECT_EQ(canon(faulty.errors[1]["loc"]), R"(["roles"])");
  EXPECT_EQ(checked, 0);

  // With hi at its default of 1, lo 5 makes the base's check fail. Node's check is then skipped,
  // and the count rises only to 1.
  Validated first = node.validate(parse(R"({"lo": 5, "roles": ["customer"]})"));
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0]["msg"], "Value error, lo above hi");
  EXPECT_EQ(checked, 1);

  // 0 is not above 1, so the base's check passes and Node's runs as well: two more runs bring the
  // count to 3.
  Validated second = node.validate(parse(R"({"lo": 0})"));
  ASSERT_EQ(second.errors.size(), 1u);
  EXPECT_EQ(canon(second.errors[0]["loc"]), R"(["hi"])");
  EXPECT_EQ(checked, 3);

  // Nested: a check's errors are placed under the record's loc.
  RecordType doc({.name = "Doc", .fields = {requiredField("nodes", listOf(recordOf(node)))}});
  Validated nested = doc.validate(parse(R"({"nodes": [{"lo": 0.5}]})"));
  ASSERT_EQ(nested.errors.size(), 1u);
  EXPECT_EQ(canon(nested.errors[0]["loc"]), R"(["nodes",0,"hi"])");
}

// --------------------------------------------------------------- JSON Schema

TEST(RecordSchema, DescribesTheSameTableAsTheValidation) {
  RecordType info({.name = "Info",
                   .description = "origin ",
                   .extra = RecordType::Extra::Forbid,
                   .fields = {requiredField("source", text().choices({"osm", "beeline"})),
                              field("factor", real().orNull(), nullptr)}});
  // Has a field for each form the schema has to express: choices, open and closed bounds, a nested
  // record alone and in a list, alternatives, a fixed tuple and a typed map.
  RecordType answer(
      {.name = "Answer",
       .fields = {field("travelmode", text().choices({"car", "foot"}).orNull(), "car"),
                  field("detourFactor", real().gt(0).orNull(), 1.0), requiredField("limit", integer().ge(1).le(10)),
                  field("info", recordOf(info).orNull(), nullptr), field("more", listOf(recordOf(info)), Json::array()),
                  field("cap", anyOf({real(), text().choices({"M"})}, "a number or 'M'").orNull(), nullptr),
                  field("point", point, Json::array({2, 1})),
                  field("settings", mapOf(real()), parse(R"({"z": 1, "a": 2})"))}});
  // The builder collects definitions as references are asked for: the call for Answer returns only
  // the $ref, while Answer and the Info it uses are stored and come out of definitions().
  SchemaBuilder builder;
  EXPECT_EQ(canon(builder.reference(answer)), R"({"$ref":"#/$defs/Answer"})");
  Json defs = builder.definitions();
  // Each record type once, sorted by name.
  EXPECT_EQ(canon(Json(std::vector<std::string>{defs.begin().key(), std::next(defs.begin()).key()})),
            R"(["Answer","Info"])");
  // Schema keywords come in alphabetical order, but the members of properties keep the order of
  // the fields, source before factor. The description keeps its trailing blank.
  EXPECT_EQ(canon(defs["Info"]), R"({"additionalProperties":false,"description":"origin ","properties":{)"
                                 R"("source":{"enum":["osm","beeline"],"type":"string"},)"
                                 R"("factor":{"anyOf":[{"type":"number"},{"type":"null"}],"default":null}},)"
                                 R"("required":["source"],"title":"Info","type":"object"})");
  const Json& p = defs["Answer"]["properties"];
  // A type that ignores undeclared keys simply leaves the keyword out; only a forbidding type
  // writes it, as false.
  EXPECT_FALSE(defs["Answer"].contains("additionalProperties"));
  EXPECT_EQ(canon(p["travelmode"]),
            R"({"anyOf":[{"enum":["car","foot"],"type":"string"},{"type":"null"}],"default":"car"})");
  // gt becomes exclusiveMinimum while ge, as in limit, becomes minimum. The bound sits in the
  // number branch, so null stays admitted.
  EXPECT_EQ(canon(p["detourFactor"]),
            R"({"anyOf":[{"exclusiveMinimum":0,"type":"number"},{"type":"null"}],"default":1.0})");
  EXPECT_EQ(canon(p["limit"]), R"({"maximum":10,"minimum":1,"type":"integer"})");
  EXPECT_EQ(canon(p["info"]), R"({"anyOf":[{"$ref":"#/$defs/Info"},{"type":"null"}],"default":null})");
  EXPECT_EQ(canon(p["more"]), R"({"default":[],"items":{"$ref":"#/$defs/Info"},"type":"array"})");
  // Null joins the existing alternatives as a third branch and is not wrapped around them in a
  // second anyOf.
  EXPECT_EQ(canon(p["cap"]),
            R"({"anyOf":[{"type":"number"},{"enum":["M"],"type":"string"},{"type":"null"}],"default":null})");
  EXPECT_EQ(canon(p["point"]),
            R"({"default":[2,1],"maxItems":2,"minItems":2,"prefixItems":[{"maximum":90,"minimum":-90,"type":"number"},)"
            R"({"maximum":180,"minimum":-180,"type":"number"}],"type":"array"})");
  // A declared default keeps its members' order.
  EXPECT_EQ(canon(p["settings"]),
            R"({"additionalProperties":{"type":"number"},"default":{"z":1,"a":2},"type":"object"})");
  // Only a field without a default is listed; one that admits null but has a default is not
  // required.
  EXPECT_EQ(canon(defs["Answer"]["required"]), R"(["limit"])");

  // The standalone form puts the record's own schema at the top level, with $defs as its first key
  // for the types it refers to.
  Json alone = recordSchema(answer);
  EXPECT_EQ(alone.begin().key(), "$defs");
  EXPECT_EQ(canon(alone["$defs"]["Info"]), canon(defs["Info"]));
  EXPECT_EQ(alone["title"], "Answer");

  // A second, different type named Info. Definitions are keyed by name, and this builder already
  // holds the first Info, so accepting the other would make one $ref stand for two types; it
  // throws instead.
  RecordType otherInfo({.name = "Info"});
  RecordType clash({.name = "Clash", .fields = {field("x", recordOf(otherInfo), nullptr)}});
  EXPECT_THROW(builder.reference(clash), std::logic_error);
}

TEST(RecordSchema, UnionsAndAliases) {
  RecordType a(
      {.name = "A",
       .fields = {field("type", text().choices({"a"}), "a"), requiredField("from_", text()).withAlias("from")}});
  UnionType either("Either", {&a});
  // The null default is not admitted by the union itself. It is written to the schema as declared,
  // since defaults are not checked.
  RecordType holder({.name = "Holder", .fields = {field("x", unionOf(either), nullptr)}});
  Json s = recordSchema(holder);
  EXPECT_EQ(canon(s["properties"]["x"]), R"({"default":null,"oneOf":[{"$ref":"#/$defs/A"}]})");
  // The schema describes documents, so an aliased field appears under its alias, both in required
  // and in properties. The type field has a default and therefore is not required, although it is
  // the union's tag.
  EXPECT_EQ(canon(s["$defs"]["A"]["required"]), R"(["from"])");
  EXPECT_TRUE(s["$defs"]["A"]["properties"].contains("from"));
}

}  // namespace
}  // namespace base
