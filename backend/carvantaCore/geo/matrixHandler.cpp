/*
 * Answers a matrix request inside the constructor: the mode picks an entry of MATRICES, the
 * service makes that entry's matrices in order, and the getters read what was stored. A
 * CarvCoreException raised after the check of the points becomes status, message and HTTP status
 * instead of leaving the constructor.
 */
#include "carvantaCore/geo/matrixHandler.h"

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

namespace {

constexpr const char* kModule = "matrix";

template <class Table>
const auto* lookup(const Table& table, const std::string& mode) {
  for (const auto& entry : table)
    if (entry.first == mode) return &entry.second;
  // The cast gives this return the same pointer type as the one in the loop; a bare nullptr would
  // leave the return type undeducible.
  return static_cast<decltype(&table.front().second)>(nullptr);
}

}  // namespace

MatrixHandler::MatrixHandler(const base::Json& problemData, Logger& logger, MatrixService& service) : logger_(logger) {
  logger_.debug(kModule, "init");
  const base::Json coordinates = problemData.value("coordinates", base::Json());
  if (coordinates.empty()) throw CarvCoreException("no coordinates available");
  try {
    base::Json modeValue = problemData.value("matrixMode", base::Json());
    // Null or any other value that is not text selects "distances", so only an unknown text is
    // refused below.
    std::string mode = modeValue.is_string() ? modeValue.get<std::string>() : "distances";
    const auto* matrices = lookup(MATRICES, mode);
    if (!matrices) throw CarvCoreException("wrong matrixMode " + base::textOf(modeValue));
    const base::Json sources = problemData.value("sources", base::Json());
    const base::Json destinations = problemData.value("destinations", base::Json());
    const base::Json roundedValue = problemData.value("rounded", base::Json());
    const bool rounded = roundedValue.is_boolean() && roundedValue.get<bool>();
    base::Json info;
    // Room for every member first: a member list that grows copies the matrices
    // already in it (its entries' keys are constant, so they cannot be moved).
    content_.get_ref<base::Json::object_t&>().reserve(matrices->size() + 1);
    for (const auto& [key, kind] : *matrices) {
      MatrixResult result = service.matrix(coordinates, problemData, kind, sources, destinations, rounded);
      // Stored at once, so when a later matrix fails the earlier ones stay in the content, without
      // "matrixInfo".
      content_[key] = std::move(result.matrix);
      info = mergeInfo(info, result.info);
    }
    content_["matrixInfo"] = std::move(info);
    // Used without a null check: a mode added to MATRICES needs its entry in MESSAGES too.
    message_ = *lookup(MESSAGES, mode);
  } catch (const CarvCoreException& e) {
    status_ = "error";
    message_ = e.what();
    httpStatus_ = e.httpStatus();
    logger_.error(kModule, message_);
  }
  logger_.debug(kModule, "done");
}

}  // namespace carvantaCore
