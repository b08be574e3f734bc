#pragma once
// Result records: what the backend answers about a queued problem. The job
// answer, the fields of every result with the origin of computed matrices, one
// results record per family of problem kinds, and the table from request kind
// to results record. The records describe the answers for the JSON Schema
// export; nothing validates answers while the backend runs.
#include <vector>

#include "base/record.h"
#include "carvantaCore/requests/items.h"

namespace carvantaCore {

// Every result record type, built once in this order.
struct ResultTypes {
  ResultTypes();

  base::RecordType MatrixInfo;
  base::RecordType ResultFields;
  base::RecordType TspResults;
  base::RecordType CppResults;
  base::RecordType VrpResults;
  base::RecordType TppResults;
  base::RecordType LocationResults;
  base::RecordType CoveringResults;
  base::RecordType ContLocationResults;
  base::RecordType NodeFlowResults;
  base::RecordType FlowResults;
  base::RecordType MultiCommodityResults;
  base::RecordType MultiModalResults;
  base::RecordType MultiStageWlpResults;
  base::RecordType ProblemAnswer;
};

// The result types; built on first use, read-only afterwards (any thread).
const ResultTypes& resultTypes();

// Problem kind -> results record, the sixteen kinds of PROBLEM_ITEMS in their order.
const TypeTable& RESULT_ITEMS();

// The distinct records of RESULT_ITEMS, each at its first kind (eleven).
std::vector<const base::RecordType*> resultRecords();

}  // namespace carvantaCore
