#pragma once
// Request items: the validated records of the sixteen problem kinds and the five
// geo services, the option groups they are built on, the tables that find an
// item by its kind or service name, and the union of the problem items.
//
// Every item refuses keys that it does not declare. A problem item travels from
// the host to a solver process as its dump (every declared field, defaults and
// nulls included); validating the dump again gives an equal item.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "carvantaCore/common/problemKinds.h"

namespace carvantaCore {

// Every request item type, built once in this order (each after its bases).
struct ItemTypes {
  ItemTypes();

  base::RecordType CarvItem;
  base::RecordType MatrixOptions;
  base::RecordType CostOptions;
  base::RecordType GeoInput;
  base::RecordType SolverOptions;
  base::RecordType TspItem;
  base::RecordType BipartiteGeoInput;
  base::RecordType TppItem;
  base::RecordType WlpItem;
  base::RecordType PLocationFields;
  base::RecordType PMedianItem;
  base::RecordType PCentreItem;
  base::RecordType ContLocationFields;
  base::RecordType ContPMedianItem;
  base::RecordType ContPCentreItem;
  base::RecordType ScpItem;
  base::RecordType McpItem;
  base::RecordType CppItem;
  base::RecordType VrpItem;
  base::RecordType FlowOptions;
  base::RecordType BalanceOptions;
  base::RecordType MinCostFlowItem;
  base::RecordType MaxFlowItem;
  base::RecordType MultiCommodityItem;
  base::RecordType MultiModalItem;
  base::RecordType MultiStageWlpItem;
  base::RecordType ResultItem;
  base::RecordType MatrixItem;
  base::RecordType RouteItem;
  base::RecordType SearchCoordinatesItem;
  base::RecordType SearchItem;
  base::RecordType ReverseItem;
};

// The item types; built on first use, read-only afterwards (any thread).
const ItemTypes& itemTypes();

// An ordered table from names to record types.
class TypeTable {
 public:
  using Entry = std::pair<std::string, const base::RecordType*>;
  explicit TypeTable(std::vector<Entry> entries);
  // The sixteen request kinds of PROBLEM_KINDS, each with the record among
  // `records` that its `recordName` names (std::logic_error when none does).
  static TypeTable ofProblemKinds(const std::vector<const base::RecordType*>& records,
                                  std::string_view ProblemKind::*recordName);

  const base::RecordType* find(std::string_view name) const;  // nullptr when absent
  std::vector<std::string> names() const;
  std::size_t size() const noexcept { return entries_.size(); }
  std::vector<Entry>::const_iterator begin() const noexcept { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const noexcept { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// Problem kind -> item type, the sixteen kinds of PROBLEM_KINDS in their order.
const TypeTable& PROBLEM_ITEMS();
// Geo service -> item type: "matrix", "routing", "coordinates", "search", "reverse".
const TypeTable& GEO_ITEMS();
// The union of the sixteen problem items, tagged by `type`, in the order of PROBLEM_ITEMS.
const base::UnionType& ProblemItem();

// The record of a validation; else ValidationError (carvantaCore/validationError.h)
// with the validation's errors, its message listing them for `title`.
base::Record requireValid(base::Validated result, std::string_view title);

// A problem mapping whose `type` chooses its item (the line server's `solve`, the
// scenario solver's prepared items). A mapping without `type`, or with a type that
// is no problem kind, is refused before any other field is read.
base::Record problemItem(const base::Json& params);
// A problem mapping of a kind that the caller names (a job's data in the solver
// process): absent `type` takes the kind, another `type` is refused. A kind that
// is not in PROBLEM_ITEMS is CarvCoreException "wrong type " + kind (400).
base::Record problemItem(const base::Json& params, std::string_view kind);
// A geo request, validated with the item of GEO_ITEMS under `service`. An unknown
// service is CarvCoreException "unknown service " + service (400), before any validation.
base::Record geoItem(std::string_view service, const base::Json& params);

// The same, giving the validated item's dump.
base::Json validateProblem(const base::Json& params);
base::Json validateProblem(const base::Json& params, std::string_view kind);
base::Json validateGeo(std::string_view service, const base::Json& params);

}  // namespace carvantaCore
