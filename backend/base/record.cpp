/*
 * Checks JSON documents against declared record types and turns them into records, dumps,
 * canonical text and JSON Schema. Specs built by the factory functions feed a RecordType or
 * UnionType, whose validate runs a RecordValidator and yields either a Record or the collected
 * errors. A Record keeps plain values in values_ and nested records apart in inner_, each with its
 * field index and path; reading and writing put the two together again through placeRecords or
 * appendPlaced. Types are held by address, so they have to outlive the specs and records that
 * point to them.
 */
#include "base/record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace base {

// ---------------------------------------------------------------- value specs

ValueSpec ValueSpec::orNull() const {
  // Like the modifiers after it, this changes a copy and leaves the spec it is called on
  // untouched, so a shared spec can be refined in a chain: integer().ge(0).le(9) gives a new spec
  // with both bounds.
  ValueSpec s = *this;
  s.nullable = true;
  return s;
}

// The bound stays a Json value, so the error context and the schema carry it in its own number
// type; the comparison itself is made in double.
ValueSpec ValueSpec::gt(Json bound) const {
  ValueSpec s = *this;
  s.gtBound = std::move(bound);
  return s;
}

ValueSpec ValueSpec::ge(Json bound) const {
  ValueSpec s = *this;
  s.geBound = std::move(bound);
  return s;
}

ValueSpec ValueSpec::le(Json bound) const {
  ValueSpec s = *this;
  s.leBound = std::move(bound);
  return s;
}

ValueSpec ValueSpec::finite() const {
  ValueSpec s = *this;
  s.finiteOnly = true;
  return s;
}

// An empty list puts no restriction on the value, since constraints looks at the choices only when
// there are some.
ValueSpec ValueSpec::choices(std::vector<Json> values) const {
  ValueSpec s = *this;
  s.allowed = std::move(values);
  return s;
}

// Both limits are replaced together, so a max of nullopt lifts one that was set earlier.
ValueSpec ValueSpec::length(std::size_t min, std::optional<std::size_t> max) const {
  ValueSpec s = *this;
  s.minItems = min;
  s.maxItems = max;
  return s;
}

// Specs for the first positions of a list; later items fall back to the element spec. With a
// prefix of two, items 0 and 1 use the prefix and item 2 uses the element.
ValueSpec ValueSpec::withPrefix(std::vector<ValueSpec> byPosition) const {
  ValueSpec s = *this;
  s.prefix = std::move(byPosition);
  return s;
}

// Tells whether a value of this spec can contain records, which decides in adoptDefault if a
// default must be validated. It stops at a Record or Union without looking into the type, so a
// record type that refers to itself causes no endless recursion.
bool ValueSpec::holdsRecords() const {
  switch (kind) {
    case Kind::Record:
    case Kind::Union: return true;
    case Kind::List:
    case Kind::Map:
      if (element && element->holdsRecords()) return true;
      return std::any_of(prefix.begin(), prefix.end(), [](const ValueSpec& p) { return p.holdsRecords(); });
    case Kind::AnyOf:
      return std::any_of(options.begin(), options.end(), [](const ValueSpec& o) { return o.holdsRecords(); });
    default: return false;
  }
}

namespace {

ValueSpec ofKind(ValueSpec::Kind kind) {
  ValueSpec s;
  s.kind = kind;
  return s;
}

}  // namespace

ValueSpec anyValue() { return ofKind(ValueSpec::Kind::Any); }
ValueSpec boolean() { return ofKind(ValueSpec::Kind::Bool); }
ValueSpec integer() { return ofKind(ValueSpec::Kind::Int); }
ValueSpec real() { return ofKind(ValueSpec::Kind::Real); }
ValueSpec number() { return ofKind(ValueSpec::Kind::Number); }
ValueSpec text() { return ofKind(ValueSpec::Kind::Text); }

// The element sits behind a shared pointer to const, so the copies that the modifiers make share
// it.
ValueSpec listOf(ValueSpec element) {
  ValueSpec s = ofKind(ValueSpec::Kind::List);
  s.element = std::make_shared<const ValueSpec>(std::move(element));
  return s;
}

ValueSpec mapOf(ValueSpec value) {
  ValueSpec s = ofKind(ValueSpec::Kind::Map);
  s.element = std::make_shared<const ValueSpec>(std::move(value));
  return s;
}

// Only the address is kept: the type must stay alive and in place as long as the spec is used.
ValueSpec recordOf(const RecordType& type) {
  ValueSpec s = ofKind(ValueSpec::Kind::Record);
  s.record = &type;
  return s;
}

ValueSpec unionOf(const UnionType& type) {
  ValueSpec s = ofKind(ValueSpec::Kind::Union);
  s.unionType = &type;
  return s;
}

// Options are tried in order and the first that accepts decides the result. With integer() before
// real(), 2.0 is stored as the integer 2, while 2.5 falls through to real. The expected text
// completes the message "Input should be ..." when none fits.
ValueSpec anyOf(std::vector<ValueSpec> options, std::string expected) {
  ValueSpec s = ofKind(ValueSpec::Kind::AnyOf);
  s.options = std::move(options);
  s.expected = std::move(expected);
  return s;
}

FieldSpec FieldSpec::withAlias(std::string documentKey) const {
  FieldSpec f = *this;
  f.alias = std::move(documentKey);
  return f;
}

// The check sees the raw input before the value spec does; when it returns a failure, the spec is
// not applied to that field.
FieldSpec FieldSpec::withCheck(FieldCheck check) const {
  FieldSpec f = *this;
  f.before = std::move(check);
  return f;
}

// A null default is still a default: the field may be absent and then holds null. requiredField
// leaves defaultValue unset instead.
FieldSpec field(std::string name, ValueSpec value, Json defaultValue) {
  FieldSpec f;
  f.name = std::move(name);
  f.value = std::move(value);
  f.defaultValue = std::move(defaultValue);
  return f;
}

FieldSpec requiredField(std::string name, ValueSpec value) {
  FieldSpec f;
  f.name = std::move(name);
  f.value = std::move(value);
  return f;
}

// ---------------------------------------------------------------- errors

void ErrorList::add(std::string type, std::string msg, const Json& input, Json ctx) {
  Json entry = Json::object();
  entry["type"] = std::move(type);
  // The place is copied as it stands now, so callers push their step before the call and pop it
  // after. An error in item 2 of a field legs gets the loc ["legs", 2].
  entry["loc"] = loc_;
  entry["msg"] = std::move(msg);
  entry["input"] = input;
  if (!ctx.is_null()) entry["ctx"] = std::move(ctx);
  entries_.push_back(std::move(entry));
}

// For an error one step below the current place when the caller has not pushed that step, as with
// a missing field or an extra key.
void ErrorList::addAt(const Json& step, std::string type, std::string msg, const Json& input, Json ctx) {
  push(step);
  add(std::move(type), std::move(msg), input, std::move(ctx));
  pop();
}

// Gives one line, for example "2 validation errors for Trip: legs.0: Field required; name: Input
// should be a valid string". An entry with an empty loc shows its message alone.
std::string errorsText(std::string_view title, const Json& errors) {
  const std::size_t n = errors.size();
  std::string out = std::to_string(n) + (n == 1 ? " validation error for " : " validation errors for ");
  out += title;
  bool first = true;
  for (const Json& e : errors) {
    out += first ? ": " : "; ";
    first = false;
    std::string loc;
    for (const Json& step : e.value("loc", Json::array())) {
      if (!loc.empty()) loc += '.';
      loc += textOf(step);
    }
    if (!loc.empty()) out += loc + ": ";
    out += e.value("msg", std::string());
  }
  return out;
}

namespace {

// 'a', 'b' or 'c' -- the way choices and tags are listed in messages.
std::string quotedList(const std::vector<Json>& values, const char* lastJoin) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += (i + 1 == values.size()) ? lastJoin : ", ";
    if (values[i].is_string()) {
      out += '\'';
      out += values[i].get_ref<const std::string&>();
      out += '\'';
    } else {
      out += textOf(values[i]);
    }
  }
  return out;
}

// Integer and float count as equal when their doubles are equal, so a choice of 1 accepts 1.0;
// true does not match 1.
bool sameValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    return a == b;
  }
  return a == b;
}

// ---------------------------------------------------------------- C3 linearisation

std::vector<const RecordType*> linearise(const RecordType* self, const std::vector<const RecordType*>& bases) {
  // Puts a type before its bases and keeps the bases in declared order. For D(B, C) with B(A) and
  // C(A) the lists are [B, A], [C, A] and [B, C]. B is taken first; A is then passed over because
  // it is still in the tail of [C, A], so C comes next and A last: D, B, C, A.
  std::vector<std::vector<const RecordType*>> lists;
  for (const RecordType* b : bases) lists.push_back(b->linearisation());
  lists.push_back(bases);
  std::vector<const RecordType*> out{self};
  for (;;) {
    // Emptied lists go first, because front() and begin() + 1 below rely on at least one item.
    lists.erase(std::remove_if(lists.begin(), lists.end(), [](const auto& l) { return l.empty(); }), lists.end());
    if (lists.empty()) return out;
    const RecordType* next = nullptr;
    for (const auto& l : lists) {
      const RecordType* head = l.front();
      bool inTail = std::any_of(lists.begin(), lists.end(), [head](const auto& other) {
        return std::find(other.begin() + 1, other.end(), head) != other.end();
      });
      if (!inTail) {
        next = head;
        break;
      }
    }
    // No head is free when the bases contradict each other, for instance X(A, B) and Y(B, A) under
    // one type. The declaration is at fault and not the input, hence logic_error.
    if (next == nullptr) throw std::logic_error("record type " + self->name() + ": its bases have no consistent order");
    out.push_back(next);
    for (auto& l : lists)
      if (l.front() == next) l.erase(l.begin());
  }
}

}  // namespace

// ---------------------------------------------------------------- record types

RecordType::RecordType(Options options)
    : name_(std::move(options.name)),
      description_(std::move(options.description)),
      bases_(std::move(options.bases)),
      ownFields_(std::move(options.fields)),
      ownExtra_(options.extra),
      ownCheck_(std::move(options.check)) {
  // Reads the linearisation of each base, so base types must be constructed before the types that
  // derive from them.
  mro_ = linearise(this, bases_);
  // Goes from the most distant base to the type itself. A redeclared field replaces the inherited
  // one in its old position: a base with a, b and a type that redeclares a and adds c end as a, b,
  // c, with the type's own a.
  for (auto it = mro_.rbegin(); it != mro_.rend(); ++it) {
    for (const FieldSpec& f : (*it)->ownFields_) {
      auto same = std::find_if(fields_.begin(), fields_.end(), [&](const FieldSpec& g) { return g.name == f.name; });
      if (same != fields_.end())
        *same = f;
      else
        fields_.push_back(f);
    }
    // Stores the address of the check inside its type, not a copy, so the bases and this object
    // have to stay where they are.
    if ((*it)->ownCheck_) checks_.push_back(&(*it)->ownCheck_);
  }
  // The nearest type in the order that states a choice decides; if they all inherit, extra keys
  // are let through.
  forbidExtra_ = false;
  for (const RecordType* t : mro_) {
    if (t->ownExtra_ != Extra::Inherit) {
      forbidExtra_ = t->ownExtra_ == Extra::Forbid;
      break;
    }
  }
  // A field with an alias claims its name as well as its key, because the validator accepts
  // either. Without this test one input key could feed two fields.
  std::unordered_set<std::string> keys;
  for (const FieldSpec& f : fields_) {
    if (!keys.insert(f.key()).second || (!f.alias.empty() && !keys.insert(f.name).second))
      throw std::logic_error("record type " + name_ + ": the key of field " + f.name + " is used twice");
  }
}

// Null for an unknown name; otherwise the pointer leads into fields_ and lives as long as the
// type.
const FieldSpec* RecordType::field(std::string_view name) const {
  auto i = indexOf(name);
  return i ? &fields_[*i] : nullptr;
}

std::optional<std::size_t> RecordType::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return i;
  return std::nullopt;
}

UnionType::UnionType(std::string name, std::vector<const RecordType*> members, std::string tag)
    : name_(std::move(name)), tag_(std::move(tag)), members_(std::move(members)) {
  // Each member has to declare the tag field with exactly one allowed text. That text goes into
  // tags_ at the index the member has in members_, which is how member() gets from a tag to its
  // type.
  for (const RecordType* m : members_) {
    const FieldSpec* f = m->field(tag_);
    if (f == nullptr || f->value.allowed.size() != 1 || !f->value.allowed.front().is_string())
      throw std::logic_error("union " + name_ + ": member " + m->name() + " has no single tag text in " + tag_);
    std::string value = f->value.allowed.front().get<std::string>();
    if (std::find(tags_.begin(), tags_.end(), value) != tags_.end())
      throw std::logic_error("union " + name_ + ": tag " + value + " is used twice");
    tags_.push_back(std::move(value));
  }
}

const RecordType* UnionType::member(std::string_view tagValue) const {
  for (std::size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i] == tagValue) return members_[i];
  return nullptr;
}

// ---------------------------------------------------------------- validation

using Found = std::vector<std::pair<std::vector<Json>, std::shared_ptr<const Record>>>;

// Does the work behind validate. Its methods answer with false or null on failure and leave the
// reasons in errors; they go on after a failed field or item, so one run reports many problems.
// Nested records are collected in found with their paths. After a failure out and found may be
// partly filled, and callers must drop them.
class RecordValidator {
 public:
  // With markGiven false, fields present in the input are not recorded as given; adoptDefault
  // relies on that.
  explicit RecordValidator(bool markGiven) : markGiven_(markGiven) {}

  ErrorList errors;

  // Works in three stages: the fields, then the keys that no field took, and, only if both passed,
  // the record checks. A failure in one of them makes the result null.
  std::shared_ptr<Record> record(const RecordType& type, const Json& input) {
    if (!input.is_object()) {
      errors.add("model_type", "Input should be a valid dictionary or instance of " + type.name(), input,
                 Json{{"class_name", type.name()}});
      return nullptr;
    }
    // The error list is shared with the enclosing records, so success is judged by growth: with 2
    // errors from earlier fields, a nested record that adds none is still built.
    const std::size_t before = errors.size();
    auto rec = std::make_shared<Record>();
    rec->type_ = &type;
    // Both vectors run parallel to the fields of the type, so one index serves all three.
    rec->values_.resize(type.fields_.size());
    rec->given_.assign(type.fields_.size(), false);
    // The input keys that fields took (distinct: no two fields share a key).
    std::vector<const std::string*> used;
    used.reserve(input.size());
    for (std::size_t i = 0; i < type.fields_.size(); ++i) {
      const FieldSpec& f = type.fields_[i];
      auto raw = input.find(f.key());
      // key() wins when both spellings are present; the name then stays unused and counts as an
      // extra input.
      if (raw == input.end() && !f.alias.empty()) raw = input.find(f.name);
      if (raw == input.end()) {
        if (f.required())
          errors.addAt(f.key(), "missing", "Field required", input);
        else
          adoptDefault(type, f, i, *rec);
        continue;
      }
      used.push_back(&raw.key());
      rec->given_[i] = markGiven_;
      errors.push(f.key());
      if (f.before) {
        if (auto failure = f.before(*raw)) {
          errors.add(failure->type, failure->msg, *raw, failure->ctx);
          // The continue skips the pop at the end of the loop, so the step is taken off here;
          // otherwise later errors would carry this field in their loc.
          errors.pop();
          continue;
        }
      }
      Json out;
      Found found;
      std::vector<Json> path;
      if (value(f.value, *raw, out, found, path)) {
        rec->values_[i] = std::move(out);
        // Fields are handled in index order, which leaves inner_ sorted by field, defaults
        // included. The binary search in innerRange depends on that.
        for (auto& [at, inner] : found) rec->inner_.push_back({i, std::move(at), std::move(inner)});
      }
      errors.pop();
    }
    // Equal sizes mean that each input key was taken, so the scan for extras can be left out.
    if (type.forbidExtra_ && used.size() != input.size()) {
      for (const auto& item : input.items()) {
        const std::string& key = item.key();
        if (std::none_of(used.begin(), used.end(), [&key](const std::string* u) { return *u == key; }))
          errors.addAt(key, "extra_forbidden", "Extra inputs are not permitted", item.value());
      }
    }
    if (errors.size() != before) return nullptr;
    // Made before the checks run, because a check may read a nested field through operator[],
    // which needs the mirror.
    if (!rec->inner_.empty()) rec->mirror_ = std::make_shared<Record::Mirror>(type.fields_.size());
    // Checks of base types come first, and the first one that reports an error ends the loop, so a
    // check can count on the earlier ones having passed.
    for (const RecordCheck* check : type.checks_) {
      (*check)(*rec, errors);
      if (errors.size() != before) return nullptr;
    }
    return rec;
  }

  std::shared_ptr<Record> unionMember(const UnionType& type, const Json& input) {
    const std::string discriminator = "'" + type.tag() + "'";
    if (!input.is_object()) {
      errors.add("model_attributes_type", "Input should be a valid dictionary or object to extract fields from", input);
      return nullptr;
    }
    auto tag = input.find(type.tag());
    if (tag == input.end()) {
      errors.add("union_tag_not_found", "Unable to extract tag using discriminator " + discriminator, input,
                 Json{{"discriminator", discriminator}});
      return nullptr;
    }
    // A tag that is not a string, such as 3, gets the same error as an unknown text.
    const RecordType* member = tag->is_string() ? type.member(tag->get<std::string>()) : nullptr;
    if (member == nullptr) {
      std::vector<Json> tags(type.tags().begin(), type.tags().end());
      std::string expected = quotedList(tags, ", ");
      std::string tagText = textOf(*tag);
      errors.add("union_tag_invalid",
                 "Input tag '" + tagText + "' found using " + discriminator +
                     " does not match any of the expected tags: " + expected,
                 input, Json{{"discriminator", discriminator}, {"tag", tagText}, {"expected_tags", expected}});
      return nullptr;
    }
    // The tag is still in the input and is validated once more as an ordinary field of the member.
    return record(*member, input);
  }

  // Validates input by spec. On success writes the validated value to out and
  // adds the records found inside it (paths relative to the top value).
  bool value(const ValueSpec& spec, const Json& input, Json& out, Found& found, std::vector<Json>& path) {
    using Kind = ValueSpec::Kind;
    // Null is settled before the kind, so an accepted null is not held against choices, bounds or
    // lengths.
    if (input.is_null() && (spec.nullable || spec.kind == Kind::Any)) {
      out = nullptr;
      return true;
    }
    switch (spec.kind) {
      case Kind::Any: out = input; return true;
      case Kind::Bool:
        if (!input.is_boolean()) return fail("bool_type", "Input should be a valid boolean", input);
        out = input;
        break;
      case Kind::Int:
        if (input.is_number_integer()) {
          out = input;
        } else if (input.is_number_float()) {
          // A float without a fraction is accepted: 3.0 becomes the integer 3, while 3.5 is
          // refused.
          const double d = input.get<double>();
          if (!std::isfinite(d)) return fail("finite_number", "Input should be a finite number", input);
          if (d != std::trunc(d))
            return fail("int_from_float", "Input should be a valid integer, got a number with a fractional part",
                        input);
          // The limits are -2^63 and 2^63, both exact as doubles. The upper one is excluded
          // because int64 ends at 2^63 - 1, and casting a double outside the range is undefined.
          if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return fail("int_type", "Input should be a valid integer", input);
          out = static_cast<std::int64_t>(d);
        } else {
          return fail("int_type", "Input should be a valid integer", input);
        }
        break;
      case Kind::Real:
        if (!input.is_number()) return fail("float_type", "Input should be a valid number", input);
        // Real stores a double even for an integer input, 2 as 2.0, while Number below keeps the
        // input's own type.
        out = input.get<double>();
        break;
      case Kind::Number:
        if (!input.is_number()) return fail("float_type", "Input should be a valid number", input);
        out = input;
        break;
      case Kind::Text:
        if (!input.is_string()) return fail("string_type", "Input should be a valid string", input);
        out = input;
        break;
      case Kind::List: return list(spec, input, out, found, path);
      case Kind::Map: return map(spec, input, out, found, path);
      case Kind::Record: {
        auto rec = record(*spec.record, input);
        if (!rec) return false;
        out = nullptr;  // the record is held in the found list only
        // The path is empty when the field itself is the record, and [1] when it is the second
        // item of a list.
        found.emplace_back(path, std::move(rec));
        return true;
      }
      case Kind::Union: {
        auto rec = unionMember(*spec.unionType, input);
        if (!rec) return false;
        out = nullptr;  // the record is held in the found list only
        found.emplace_back(path, std::move(rec));
        return true;
      }
      case Kind::AnyOf:
        for (const ValueSpec& option : spec.options) {
          // Each option gets a validator of its own, so the errors of rejected options vanish and
          // a single value_type error remains if none fits. path is passed on so that the records
          // found keep their full place within the field.
          RecordValidator trial(markGiven_);
          Json o;
          Found inner;
          if (trial.value(option, input, o, inner, path)) {
            out = std::move(o);
            for (auto& f : inner) found.push_back(std::move(f));
            return true;
          }
        }
        return fail("value_type", "Input should be " + spec.expected, input);
    }
    return constraints(spec, input, out);
  }

 private:
  bool fail(std::string type, std::string msg, const Json& input, Json ctx = nullptr) {
    errors.add(std::move(type), std::move(msg), input, std::move(ctx));
    return false;
  }

  // Choices and bounds of a scalar that has its kind.
  bool constraints(const ValueSpec& spec, const Json& input, const Json& out) {
    if (!spec.allowed.empty()) {
      bool ok = std::any_of(spec.allowed.begin(), spec.allowed.end(), [&](const Json& a) { return sameValue(a, out); });
      if (!ok) {
        std::string expected = quotedList(spec.allowed, " or ");
        return fail("literal_error", "Input should be " + expected, input, Json{{"expected", expected}});
      }
    }
    if (!out.is_number()) return true;
    const double v = out.get<double>();
    if (spec.finiteOnly && !std::isfinite(v)) return fail("finite_number", "Input should be a finite number", input);
    // The bounds are tested as negations so that NaN, for which these comparisons are false, fails
    // a bound instead of passing it.
    if (spec.gtBound && !(v > spec.gtBound->get<double>()))
      return fail("greater_than", "Input should be greater than " + textOf(*spec.gtBound), input,
                  Json{{"gt", *spec.gtBound}});
    if (spec.geBound && !(v >= spec.geBound->get<double>()))
      return fail("greater_than_equal", "Input should be greater than or equal to " + textOf(*spec.geBound), input,
                  Json{{"ge", *spec.geBound}});
    if (spec.leBound && !(v <= spec.leBound->get<double>()))
      return fail("less_than_equal", "Input should be less than or equal to " + textOf(*spec.leBound), input,
                  Json{{"le", *spec.leBound}});
    return true;
  }

  bool list(const ValueSpec& spec, const Json& input, Json& out, Found& found, std::vector<Json>& path) {
    if (!input.is_array()) return fail("list_type", "Input should be a valid list", input);
    const std::size_t n = input.size();
    // The length is judged before the items; a wrong length gives one error and none for the
    // items.
    if (spec.minItems && n < *spec.minItems)
      return fail("too_short",
                  "List should have at least " + std::to_string(*spec.minItems) + " item" +
                      (*spec.minItems == 1 ? "" : "s") + " after validation, not " + std::to_string(n),
                  input, Json{{"field_type", "List"}, {"min_length", *spec.minItems}, {"actual_length", n}});
    if (spec.maxItems && n > *spec.maxItems)
      return fail("too_long",
                  "List should have at most " + std::to_string(*spec.maxItems) + " item" +
                      (*spec.maxItems == 1 ? "" : "s") + " after validation, not " + std::to_string(n),
                  input, Json{{"field_type", "List"}, {"max_length", *spec.maxItems}, {"actual_length", n}});
    // Stands in for the element of a list spec that has none, so such items are accepted as they
    // are.
    static const ValueSpec any = anyValue();
    out = Json::array();
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) {
      const ValueSpec& item = i < spec.prefix.size() ? spec.prefix[i] : (spec.element ? *spec.element : any);
      errors.push(i);
      path.emplace_back(i);
      Json v;
      // A failed item is left out, which shifts the later ones. That does not matter, because the
      // false result makes the caller drop the list.
      if (value(item, input[i], v, found, path))
        out.push_back(std::move(v));
      else
        ok = false;
      path.pop_back();
      errors.pop();
    }
    return ok;
  }

  bool map(const ValueSpec& spec, const Json& input, Json& out, Found& found, std::vector<Json>& path) {
    if (!input.is_object()) return fail("dict_type", "Input should be a valid dictionary", input);
    out = Json::object();
    // The input's keys are unique: appended, not looked up, so that a large mapping
    // takes time in proportion to its size; the room is made at once, since growing
    // it would copy every member so far (the keys are constant).
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(input.size());
    bool ok = true;
    for (const auto& [key, item] : input.items()) {
      errors.push(key);
      path.emplace_back(key);
      Json v;
      // Without an element spec the item is copied as it is, with no call to value.
      if (!spec.element || value(*spec.element, item, v, found, path))
        members.emplace_back(key, spec.element ? std::move(v) : item);
      else
        ok = false;
      path.pop_back();
      errors.pop();
    }
    return ok;
  }

  // An absent field takes its default as written. A default that holds records
  // becomes those records, none of whose fields counts as given.
  void adoptDefault(const RecordType& type, const FieldSpec& f, std::size_t index, Record& rec) {
    // A plain default is copied without validation. One that holds records has to pass through a
    // validator, which makes the Record objects that the accessors return.
    if (!f.value.holdsRecords() || f.defaultValue->is_null()) {
      rec.values_[index] = *f.defaultValue;
      return;
    }
    // The false carries into the nested records. Errors stay in this inner validator, because a
    // bad default is a mistake in the declaration and ends in logic_error, not in the report on
    // the input.
    RecordValidator inner(false);
    Json out;
    Found found;
    std::vector<Json> path;
    if (!inner.value(f.value, *f.defaultValue, out, found, path))
      throw std::logic_error("record type " + type.name() + ": the default of " + f.name +
                             " is not valid: " + errorsText(f.name, inner.errors.entries()));
    rec.values_[index] = std::move(out);
    for (auto& [at, r] : found) rec.inner_.push_back({index, std::move(at), std::move(r)});
  }

  bool markGiven_;
};

namespace {

// The record is moved out of the shared pointer, which has no other owner at this point. Without a
// record the result carries the errors instead.
Validated outcome(RecordValidator& v, std::shared_ptr<Record> rec) {
  Validated result;
  if (rec)
    result.record = std::move(*rec);
  else
    result.errors = v.errors.entries();
  return result;
}

}  // namespace

Validated RecordType::validate(const Json& input) const {
  RecordValidator v(true);
  auto rec = v.record(*this, input);
  return outcome(v, std::move(rec));
}

Validated UnionType::validate(const Json& input) const {
  RecordValidator v(true);
  auto rec = v.unionMember(*this, input);
  return outcome(v, std::move(rec));
}

// ---------------------------------------------------------------- records

std::size_t Record::index(std::string_view name) const {
  // An unknown name throws, so a misspelt field is not taken for one that is null.
  auto i = type_->indexOf(name);
  if (!i) throw std::out_of_range("record " + type_->name() + " has no field " + std::string(name));
  return *i;
}

Record::InnerRange Record::innerRange(std::size_t field) const {
  // Binary search over inner_, which is sorted by field. With the field indexes 0, 2, 2, 5, a
  // search for 2 gives the two middle entries and one for 3 an empty range.
  auto first = std::lower_bound(inner_.begin(), inner_.end(), field,
                                [](const Inner& r, std::size_t f) { return r.field < f; });
  auto last = std::upper_bound(first, inner_.end(), field, [](std::size_t f, const Inner& r) { return f < r.field; });
  return {first, last};
}

const Json& Record::operator[](std::string_view name) const {
  const std::size_t i = index(name);
  const auto [first, last] = innerRange(i);
  // A field without records is returned directly; otherwise values_ has null where each record
  // belongs and must be completed first.
  if (first == last) return values_[i];
  // Built at the first read and kept, so later reads return the same object, and threads that read
  // at once wait for one build. The nested dumps use names, not aliases, and include fields that
  // were not given.
  std::call_once(mirror_->once[i], [&, first = first, last = last] {
    std::vector<const Inner*> inner;
    for (auto it = first; it != last; ++it) inner.push_back(&*it);
    mirror_->values[i] = placeRecords(values_[i], inner, 0, {.byAlias = false, .onlyGiven = false, .exclude = {}});
  });
  return mirror_->values[i];
}

bool Record::given(std::string_view name) const { return given_[index(name)]; }

std::vector<std::string> Record::givenFields() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < given_.size(); ++i)
    if (given_[i]) out.push_back(type_->fields()[i].name);
  return out;
}

const Record& Record::record(std::string_view name) const {
  const auto [first, last] = innerRange(index(name));
  // Only an empty path means that the field itself is the record; a null field or a list of
  // records ends in the exception.
  for (auto inner = first; inner != last; ++inner)
    if (inner->path.empty()) return *inner->record;
  throw std::out_of_range("field " + std::string(name) + " of " + type_->name() + " holds no record");
}

// Returns the records in the order validation found them, which is input order for lists and maps,
// whatever their depth in the field.
std::vector<const Record*> Record::records(std::string_view name) const {
  const auto [first, last] = innerRange(index(name));
  std::vector<const Record*> out;
  out.reserve(static_cast<std::size_t>(last - first));
  for (auto inner = first; inner != last; ++inner) out.push_back(inner->record.get());
  return out;
}

// Takes only records directly under a key. In a map of lists the paths have two steps, such as
// ["a", 0], and are left out.
std::vector<std::pair<std::string, const Record*>> Record::recordMap(std::string_view name) const {
  const auto [first, last] = innerRange(index(name));
  std::vector<std::pair<std::string, const Record*>> out;
  for (auto inner = first; inner != last; ++inner)
    if (inner->path.size() == 1 && inner->path.front().is_string())
      out.emplace_back(inner->path.front().get<std::string>(), inner->record.get());
  return out;
}

Json Record::placeRecords(const Json& value, const std::vector<const Inner*>& inner, std::size_t depth,
                          const DumpOptions& options) {
  // The paths in inner agree on their first depth steps, and one that ends here replaces the
  // value. For [null, 7] and a record with path [0], the first call files it under index 0, the
  // call at depth 1 returns its dump, and 7 is copied.
  for (const Inner* r : inner)
    if (r->path.size() == depth) return r->record->dump(options);
  if (value.is_array()) {
    // Grouping by the next step keeps the recursion to parts with records below them; the others
    // are copied whole.
    std::vector<std::vector<const Inner*>> byIndex(value.size());
    for (const Inner* r : inner) byIndex.at(r->path[depth].get<std::size_t>()).push_back(r);
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(value.size());
    for (std::size_t k = 0; k < value.size(); ++k)
      out.push_back(byIndex[k].empty() ? value[k] : placeRecords(value[k], byIndex[k], depth + 1, options));
    return out;
  }
  std::unordered_map<std::string, std::vector<const Inner*>> byKey;
  for (const Inner* r : inner) byKey[r->path[depth].get<std::string>()].push_back(r);
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto found = byKey.find(it.key());
    out[it.key()] = found == byKey.end() ? it.value() : placeRecords(it.value(), found->second, depth + 1, options);
  }
  return out;
}

Json Record::dump(const DumpOptions& options) const {
  // exclude names fields of this record only, so nested records are dumped without it, while
  // byAlias and onlyGiven carry on.
  const DumpOptions nested{.byAlias = options.byAlias, .onlyGiven = options.onlyGiven, .exclude = {}};
  Json out = Json::object();
  const auto& fields = type_->fields();
  out.get_ref<Json::object_t&>().reserve(fields.size());
  std::vector<std::vector<const Inner*>> innerOf(fields.size());
  for (const Inner& inner : inner_) innerOf[inner.field].push_back(&inner);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    const Json& value = values_[i];
    if (options.onlyGiven && !given_[i]) continue;
    // Matched by the declared name, even when the dump is keyed by alias.
    if (std::find(options.exclude.begin(), options.exclude.end(), f.name) != options.exclude.end()) continue;
    // The records inside the value are written by their own dumps; what they replace is not copied.
    out[options.byAlias ? f.key() : f.name] = innerOf[i].empty() ? value : placeRecords(value, innerOf[i], 0, nested);
  }
  return out;
}

// The canonical text of what placeRecords gives, member for member in key order.
void Record::appendPlaced(std::string& out, const Json& value, const std::vector<const Inner*>& inner,
                          std::size_t depth, const DumpOptions& options) {
  // The walk has to make the same choices as placeRecords, or the text would no longer be that of
  // the dump.
  for (const Inner* r : inner)
    if (r->path.size() == depth) return r->record->appendCanonical(out, options);
  if (value.is_array()) {
    std::vector<std::vector<const Inner*>> byIndex(value.size());
    for (const Inner* r : inner) byIndex.at(r->path[depth].get<std::size_t>()).push_back(r);
    out += '[';
    for (std::size_t k = 0; k < value.size(); ++k) {
      if (k > 0) out += ',';
      // The qualified call is needed, since inside Record the plain name means the member
      // function.
      if (byIndex[k].empty())
        base::appendCanonical(out, value[k], true);
      else
        appendPlaced(out, value[k], byIndex[k], depth + 1, options);
    }
    out += ']';
    return;
  }
  std::unordered_map<std::string, std::vector<const Inner*>> byKey;
  for (const Inner* r : inner) byKey[r->path[depth].get<std::string>()].push_back(r);
  const auto& members = value.get_ref<const Json::object_t&>();
  // Pointers are sorted instead of members, so no value is copied and the object keeps its own
  // order.
  std::vector<const Json::object_t::value_type*> order;
  order.reserve(members.size());
  for (const auto& m : members) order.push_back(&m);
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
  out += '{';
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0) out += ',';
    appendCanonicalKey(out, order[k]->first);
    out += ':';
    auto found = byKey.find(order[k]->first);
    if (found == byKey.end())
      base::appendCanonical(out, order[k]->second, true);
    else
      appendPlaced(out, order[k]->second, found->second, depth + 1, options);
  }
  out += '}';
}

void Record::appendCanonical(std::string& out, const DumpOptions& options) const {
  const DumpOptions nested{.byAlias = options.byAlias, .onlyGiven = options.onlyGiven, .exclude = {}};
  const auto& fields = type_->fields();
  std::vector<std::vector<const Inner*>> innerOf(fields.size());
  for (const Inner& inner : inner_) innerOf[inner.field].push_back(&inner);
  // The members of the dump, by their keys in the dump.
  std::vector<std::pair<const std::string*, std::size_t>> members;
  members.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    if (options.onlyGiven && !given_[i]) continue;
    if (std::find(options.exclude.begin(), options.exclude.end(), f.name) != options.exclude.end()) continue;
    members.emplace_back(options.byAlias ? &f.key() : &f.name, i);
  }
  // Sorted after alias or name was chosen, since the two can order differently: fields a (alias z)
  // and b come out as a, b by name but as b, z by alias.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  out += '{';
  for (std::size_t k = 0; k < members.size(); ++k) {
    const auto [key, i] = members[k];
    if (k > 0) out += ',';
    appendCanonicalKey(out, *key);
    out += ':';
    const Json& value = values_[i];
    if (innerOf[i].empty())
      base::appendCanonical(out, value, true);
    else
      appendPlaced(out, value, innerOf[i], 0, nested);
  }
  out += '}';
}

std::string Record::canonicalText(const DumpOptions& options) const {
  std::string out;
  appendCanonical(out, options);
  return out;
}

bool operator==(const Record& a, const Record& b) {
  // Types are compared by address. values_ holds null where a record belongs, so the nested
  // records are compared one by one below; equal sizes allow the shared index. Which fields were
  // given plays no part.
  if (a.type_ != b.type_ || a.values_ != b.values_ || a.inner_.size() != b.inner_.size()) return false;
  for (std::size_t k = 0; k < a.inner_.size(); ++k) {
    const Record::Inner& x = a.inner_[k];
    const Record::Inner& y = b.inner_[k];
    if (x.field != y.field || x.path != y.path || !(*x.record == *y.record)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- JSON Schema

namespace {

// The value under these keys maps names to schemas. Handling them apart keeps a field called items
// from being read as the keyword.
bool isSchemaMap(const std::string& key) { return key == "properties" || key == "$defs"; }

bool isSchema(const std::string& key) {
  return key == "items" || key == "additionalProperties" || key == "not" || key == "contains" || key == "propertyNames";
}

bool isSchemaList(const std::string& key) {
  return key == "anyOf" || key == "oneOf" || key == "allOf" || key == "prefixItems";
}

// Members sorted by key at every depth; "properties" keep their order, declared
// defaults and other values stay as they are.
Json normalized(const Json& schema) {
  // additionalProperties can be plain false, which comes back unchanged here.
  if (!schema.is_object()) return schema;
  std::vector<std::string> keys = keysOf(schema);
  std::sort(keys.begin(), keys.end());
  Json out = Json::object();
  for (const std::string& key : keys) {
    const Json& v = schema.at(key);
    if (isSchemaMap(key)) {
      std::vector<std::string> names;
      for (const auto& [name, sub] : v.items()) names.push_back(name);
      if (key == "$defs") std::sort(names.begin(), names.end());
      Json m = Json::object();
      for (const std::string& name : names) m[name] = normalized(v.at(name));
      out[key] = std::move(m);
    } else if (isSchema(key)) {
      out[key] = normalized(v);
    } else if (isSchemaList(key) && v.is_array()) {
      Json list = Json::array();
      for (const Json& sub : v) list.push_back(normalized(sub));
      out[key] = std::move(list);
    } else {
      // default, enum and required land here. Their content is data and not a schema, so the order
      // inside it is kept.
      out[key] = v;
    }
  }
  return out;
}

Json rawValueSchema(SchemaBuilder& builder, const ValueSpec& spec);

Json listSchema(SchemaBuilder& builder, const ValueSpec& spec) {
  Json s = {{"type", "array"}};
  if (!spec.prefix.empty()) {
    Json prefix = Json::array();
    for (const ValueSpec& p : spec.prefix) prefix.push_back(rawValueSchema(builder, p));
    s["prefixItems"] = std::move(prefix);
  }
  // An element that accepts anything needs no entry, since JSON Schema allows any item when items
  // is absent.
  if (spec.element && spec.element->kind != ValueSpec::Kind::Any) s["items"] = rawValueSchema(builder, *spec.element);
  if (spec.minItems) s["minItems"] = *spec.minItems;
  if (spec.maxItems) s["maxItems"] = *spec.maxItems;
  return s;
}

Json rawValueSchema(SchemaBuilder& builder, const ValueSpec& spec) {
  using Kind = ValueSpec::Kind;
  Json s = Json::object();
  switch (spec.kind) {
    // The empty schema accepts everything, null included.
    case Kind::Any: return s;
    case Kind::Bool: s["type"] = "boolean"; break;
    case Kind::Int: s["type"] = "integer"; break;
    case Kind::Real:
    case Kind::Number: s["type"] = "number"; break;
    case Kind::Text: s["type"] = "string"; break;
    case Kind::List: s = listSchema(builder, spec); break;
    case Kind::Map:
      s["type"] = "object";
      if (spec.element && spec.element->kind != Kind::Any)
        s["additionalProperties"] = rawValueSchema(builder, *spec.element);
      break;
    // Besides returning the $ref, this registers the type with the builder, so the definitions of
    // nested types are collected along the way.
    case Kind::Record: s = builder.reference(*spec.record); break;
    case Kind::Union: {
      Json members = Json::array();
      for (const RecordType* m : spec.unionType->members()) members.push_back(builder.reference(*m));
      s["oneOf"] = std::move(members);
      break;
    }
    case Kind::AnyOf: {
      Json options = Json::array();
      for (const ValueSpec& o : spec.options) options.push_back(rawValueSchema(builder, o));
      s["anyOf"] = std::move(options);
      break;
    }
  }
  if (!spec.allowed.empty()) s["enum"] = Json(spec.allowed);
  if (spec.gtBound) s["exclusiveMinimum"] = *spec.gtBound;
  if (spec.geBound) s["minimum"] = *spec.geBound;
  if (spec.leBound) s["maximum"] = *spec.leBound;
  // Comes last so that choices and bounds stay in the value's own branch: integer().ge(0).orNull()
  // gives an anyOf of type integer with minimum 0 and type null. An AnyOf takes null as one more
  // option instead of a second level.
  if (spec.nullable) {
    if (spec.kind == Kind::AnyOf)
      s["anyOf"].push_back(Json{{"type", "null"}});
    else
      s = Json{{"anyOf", Json::array({std::move(s), Json{{"type", "null"}}})}};
  }
  return s;
}

}  // namespace

Json SchemaBuilder::reference(const RecordType& type) {
  auto owner = std::find_if(owners_.begin(), owners_.end(), [&](const auto& o) { return o.first == type.name(); });
  if (owner == owners_.end()) {
    // Both entries exist before objectSchema runs, because it calls back here for nested types. A
    // type that refers to itself then finds its owner entry and gets the $ref instead of recursing
    // without end.
    owners_.emplace_back(type.name(), &type);
    defs_.emplace_back(type.name(), Json());
    Json schema = objectSchema(type);
    // Looked up again by name, because nested calls may have grown defs_ and moved its entries.
    for (auto& [name, s] : defs_)
      if (name == type.name()) s = std::move(schema);
  } else if (owner->second != &type) {
    // The name is the key in $defs, so two different types cannot share one.
    throw std::logic_error("two record types are named " + type.name());
  }
  return Json{{"$ref", "#/$defs/" + type.name()}};
}

Json SchemaBuilder::definitions() const {
  // Sorting a copy makes the result independent of the order in which types were registered.
  auto sorted = defs_;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json out = Json::object();
  for (const auto& [name, schema] : sorted) out[name] = normalized(schema);
  return out;
}

Json SchemaBuilder::objectSchema(const RecordType& type) {
  Json s = Json::object();
  if (type.forbidsExtra()) s["additionalProperties"] = false;
  if (!type.description().empty()) s["description"] = type.description();
  Json properties = Json::object();
  Json required = Json::array();
  for (const FieldSpec& f : type.fields()) {
    Json p = rawValueSchema(*this, f.value);
    // Having a default is what makes a field optional; a null default counts and is written as
    // null.
    if (f.defaultValue)
      p["default"] = *f.defaultValue;
    else
      required.push_back(f.key());
    properties[f.key()] = std::move(p);
  }
  s["properties"] = std::move(properties);
  if (!required.empty()) s["required"] = std::move(required);
  s["title"] = type.name();
  s["type"] = "object";
  return normalized(s);
}

Json recordSchema(const RecordType& type) {
  SchemaBuilder builder;
  builder.reference(type);
  Json defs = builder.definitions();
  // The builder treats the root like the other types, so its definition is lifted out of the
  // collection to form the top level, and $defs is written only if others remain.
  Json own = defs.at(type.name());
  defs.erase(type.name());
  if (!defs.empty()) own["$defs"] = std::move(defs);
  // A second pass, because $defs was appended last and has to move to its sorted place.
  return normalized(own);
}

}  // namespace base
