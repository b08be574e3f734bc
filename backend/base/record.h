#pragma once
// Validated records. One descriptor table per record type drives validation,
// the dump (every declared field, defaults and nulls included) and the JSON
// Schema export, so the three cannot drift apart.
//
//   const RecordType options({
//       .name = "MatrixOptions",
//       .description = "options for calculating a matrix ",
//       .bases = {&carvItem},
//       .fields = {
//           field("travelmode", text().choices({"car", "foot"}).orNull(), "car"),
//           field("detourFactor", real().gt(0).orNull(), 1.0),
//           requiredField("coordinates", listOf(listOf(number()))),
//       }});
//   Validated v = options.validate(input);     // never throws for faulty input
//   if (v.ok()) use(v.record->dump()); else report(v.errors);
//
// Every error is one entry {type, loc, msg, input[, ctx]}: loc is the path from
// the top of the validated value (member names and 0-based list positions).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace base {

class Record;
class RecordType;
class UnionType;

// What a value must be. Built with the helpers below and refined with the
// modifiers, which return a changed copy: real().gt(0).orNull().
struct ValueSpec {
  enum class Kind {
    Any,     // anything, null included
    Bool,    // true or false
    Int,     // a whole number; a real without fraction becomes an integer
    Real,    // a number, held as a real (an integer is accepted and converted)
    Number,  // an integer or a real, kept as given
    Text,
    List,    // elements by `prefix` (by position) and `element` (the rest)
    Map,     // a JSON object with any keys, each value by `element`
    Record,  // a nested record
    Union,   // one record out of several, chosen by its tag field
    AnyOf,   // the first of `options` that accepts the value
  };

  Kind kind = Kind::Any;
  bool nullable = false;
  bool finiteOnly = false;                        // numbers: NaN and infinities are refused
  std::optional<Json> gtBound, geBound, leBound;  // numbers only
  std::vector<Json> allowed;                      // the only values accepted
  std::shared_ptr<const ValueSpec> element;       // List and Map
  std::vector<ValueSpec> prefix;                  // List
  std::optional<std::size_t> minItems, maxItems;  // List
  const RecordType* record = nullptr;             // Record
  const UnionType* unionType = nullptr;           // Union
  std::vector<ValueSpec> options;                 // AnyOf
  std::string expected;  // AnyOf: what the value should be, for the message ("a number or 'M'")

  ValueSpec orNull() const;
  ValueSpec gt(Json bound) const;
  ValueSpec ge(Json bound) const;
  ValueSpec le(Json bound) const;
  ValueSpec finite() const;
  ValueSpec choices(std::vector<Json> values) const;
  ValueSpec length(std::size_t min, std::optional<std::size_t> max) const;
  ValueSpec withPrefix(std::vector<ValueSpec> byPosition) const;

  // True when a record can occur somewhere inside a value of this spec.
  bool holdsRecords() const;
};

ValueSpec anyValue();
ValueSpec boolean();
ValueSpec integer();
ValueSpec real();
ValueSpec number();
ValueSpec text();
ValueSpec listOf(ValueSpec element = anyValue());
ValueSpec mapOf(ValueSpec value = anyValue());
ValueSpec recordOf(const RecordType& type);
ValueSpec unionOf(const UnionType& type);
ValueSpec anyOf(std::vector<ValueSpec> options, std::string expected);

// A failure found by a check of a raw field value (FieldSpec::before).
struct FieldError {
  std::string type{};
  std::string msg{};
  Json ctx = nullptr;  // null: no ctx member
};

// Runs on the raw input of a field before its value is validated; an error
// replaces the field's own validation.
using FieldCheck = std::function<std::optional<FieldError>(const Json& raw)>;

struct FieldSpec {
  std::string name;  // the field's name, used to read it
  ValueSpec value;
  std::optional<Json> defaultValue;  // none: the field is required
  std::string alias;                 // the key in documents when it differs from the name
  FieldCheck before;

  const std::string& key() const { return alias.empty() ? name : alias; }
  bool required() const { return !defaultValue.has_value(); }
  FieldSpec withAlias(std::string documentKey) const;
  FieldSpec withCheck(FieldCheck check) const;
};

// A field that takes `defaultValue` (used as written, never validated) when absent.
FieldSpec field(std::string name, ValueSpec value, Json defaultValue);
// A field whose key must be given.
FieldSpec requiredField(std::string name, ValueSpec value);

// Collects validation errors while a value is validated; tracks the current loc.
class ErrorList {
 public:
  // Adds {type, loc, msg, input[, ctx]} at the current loc (plus `step`, when given).
  void add(std::string type, std::string msg, const Json& input, Json ctx = nullptr);
  void addAt(const Json& step, std::string type, std::string msg, const Json& input, Json ctx = nullptr);
  void push(Json step) { loc_.push_back(std::move(step)); }
  void pop() { loc_.erase(loc_.size() - 1); }
  const Json& loc() const { return loc_; }
  const Json& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  Json loc_ = Json::array();
  Json entries_ = Json::array();
};

// A validated record: every declared field, given or defaulted.
class Record {
 public:
  struct DumpOptions {
    bool byAlias = true;                 // aliased fields under their document key
    bool onlyGiven = false;              // only the fields given in the input, at every depth
    std::vector<std::string> exclude{};  // field names left out (top level)
  };

  const RecordType& type() const noexcept { return *type_; }
  // The value of a declared field (records inside it as their full dumps by
  // field name, written on the first read of the field: large lists of records
  // are better read through records()). std::out_of_range for a name the record
  // does not declare.
  const Json& operator[](std::string_view name) const;
  // Whether the field's key was in the input (also when given as null or as its default).
  bool given(std::string_view name) const;
  std::vector<std::string> givenFields() const;
  // The record that a record field holds; std::out_of_range when it holds none.
  const Record& record(std::string_view name) const;
  // The records inside a field (a list or mapping of records), in document order.
  std::vector<const Record*> records(std::string_view name) const;
  // The records of a mapping field with their keys, in document order.
  std::vector<std::pair<std::string, const Record*>> recordMap(std::string_view name) const;

  Json dump() const { return dump(DumpOptions{}); }
  Json dump(const DumpOptions& options) const;
  // The text writeCanonical(dump(options), true) gives, written from the record
  // itself: a large document is not copied into a dump first.
  std::string canonicalText(const DumpOptions& options) const;

  // Same type and equal values (integers and reals of equal value count as equal).
  friend bool operator==(const Record& a, const Record& b);

 private:
  friend class RecordValidator;
  struct Inner {  // a record found inside the value of field `field`, at `path`
    std::size_t field;
    std::vector<Json> path;
    std::shared_ptr<const Record> record;
  };
  std::size_t index(std::string_view name) const;
  static Json placeRecords(const Json& value, const std::vector<const Inner*>& inner, std::size_t depth,
                           const DumpOptions& options);
  void appendCanonical(std::string& out, const DumpOptions& options) const;
  static void appendPlaced(std::string& out, const Json& value, const std::vector<const Inner*>& inner,
                           std::size_t depth, const DumpOptions& options);

  // The values of the fields that hold records, as their dumps by field name:
  // built on the first read of each such field (any thread) and shared by copies.
  struct Mirror {
    explicit Mirror(std::size_t fields) : once(fields), values(fields) {}
    std::vector<std::once_flag> once;
    std::vector<Json> values;
  };
  using InnerRange = std::pair<std::vector<Inner>::const_iterator, std::vector<Inner>::const_iterator>;
  InnerRange innerRange(std::size_t field) const;  // the records inside field `field`

  const RecordType* type_ = nullptr;
  // By field position. A record inside a value stands there as null: it is held
  // once, in inner_, and not copied into the values of every record around it.
  std::vector<Json> values_;
  std::vector<bool> given_;
  std::vector<Inner> inner_;  // in field order
  std::shared_ptr<Mirror> mirror_;  // only when inner_ is not empty
};

// Runs on a complete record whose fields are all valid; reports through the list
// (positioned at the record). Checks of a record type run after those of its
// bases, and the first check that reports ends the checking.
using RecordCheck = std::function<void(const Record& record, ErrorList& errors)>;

// The outcome of a validation: the record, or the errors (never both).
struct Validated {
  std::optional<Record> record;
  Json errors = Json::array();
  bool ok() const noexcept { return record.has_value(); }
};

// "2 validation errors for TspItem: travelMode: Extra inputs are not permitted; ..."
std::string errorsText(std::string_view title, const Json& errors);

class RecordType {
 public:
  enum class Extra { Inherit, Forbid, Ignore };
  struct Options {
    std::string name{};
    std::string description{};               // not inherited
    std::vector<const RecordType*> bases{};  // in declaration order
    Extra extra = Extra::Inherit;            // undeclared keys: inherited along the bases, else ignored
    std::vector<FieldSpec> fields{};         // own fields in declaration order
    RecordCheck check{};
  };

  explicit RecordType(Options options);
  RecordType(const RecordType&) = delete;
  RecordType& operator=(const RecordType&) = delete;

  const std::string& name() const noexcept { return name_; }
  const std::string& description() const noexcept { return description_; }
  // Every field in field order: the classes of the C3 linearisation read from the
  // most basic one to this one, each adding its own fields; a field declared
  // again takes the new declaration and keeps its first place.
  const std::vector<FieldSpec>& fields() const noexcept { return fields_; }
  const FieldSpec* field(std::string_view name) const;
  std::optional<std::size_t> indexOf(std::string_view name) const;
  bool forbidsExtra() const noexcept { return forbidExtra_; }
  // This type first, then its bases, every class after all classes derived from it.
  const std::vector<const RecordType*>& linearisation() const noexcept { return mro_; }

  // Validates a JSON object; faulty input gives errors, never an exception.
  Validated validate(const Json& input) const;

 private:
  friend class RecordValidator;
  std::string name_, description_;
  std::vector<const RecordType*> bases_;
  std::vector<FieldSpec> ownFields_;
  std::vector<FieldSpec> fields_;
  std::vector<const RecordType*> mro_;
  Extra ownExtra_;
  bool forbidExtra_ = false;
  RecordCheck ownCheck_;
  std::vector<const RecordCheck*> checks_;
};

// A tagged union: the member record is chosen by the value of its tag field
// before any other field is looked at. Every member declares the tag field with
// exactly one allowed text.
class UnionType {
 public:
  UnionType(std::string name, std::vector<const RecordType*> members, std::string tag = "type");
  UnionType(const UnionType&) = delete;
  UnionType& operator=(const UnionType&) = delete;

  const std::string& name() const noexcept { return name_; }
  const std::string& tag() const noexcept { return tag_; }
  const std::vector<const RecordType*>& members() const noexcept { return members_; }
  const std::vector<std::string>& tags() const noexcept { return tags_; }
  const RecordType* member(std::string_view tagValue) const;  // nullptr for an unknown tag

  // Errors of a chosen member are its own, with the same locs as when the
  // member is validated alone.
  Validated validate(const Json& input) const;

 private:
  std::string name_, tag_;
  std::vector<const RecordType*> members_;
  std::vector<std::string> tags_;
};

// JSON Schema (draft 2020-12) of record types. Each record type used is defined
// once under its name in "$defs" and referenced as "#/$defs/{name}". The members
// of every schema object are sorted by key at every depth, except the members of
// "properties" (field order) and of declared defaults (as declared).
class SchemaBuilder {
 public:
  // {"$ref": "#/$defs/Name"}; defines the type and every record type used inside it.
  Json reference(const RecordType& type);
  // The definitions so far, sorted by name.
  Json definitions() const;

 private:
  Json objectSchema(const RecordType& type);
  std::vector<std::pair<std::string, Json>> defs_;
  std::vector<std::pair<std::string, const RecordType*>> owners_;
};

// The standalone schema of one record type: its own members plus "$defs" with
// every record type used inside it (none when it uses none).
Json recordSchema(const RecordType& type);

}  // namespace base
