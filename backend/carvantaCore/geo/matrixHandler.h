#pragma once
// The geo request `matrix`: the distance, duration or cost matrices that the
// request's matrix mode asks for, made one after another by the matrix service,
// with their merged matrix info. The constructor does the whole request; the
// outcome is read afterwards.
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/matrixService.h"

namespace carvantaCore {

// Per matrix mode the matrices to make, in order: (answer key, kind of the matrix service).
inline const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> MATRICES = {
    {"distances", {{"distances", "distances"}}},
    {"durations", {{"durations", "times"}}},
    {"costs", {{"costs", "costs"}}},
    {"both", {{"distances", "distances"}, {"durations", "times"}}},
    {"all", {{"distances", "distances"}, {"durations", "times"}, {"costs", "costs"}}}};

// Per matrix mode the message of a successful request.
inline const std::vector<std::pair<std::string, std::string>> MESSAGES = {
    {"distances", "distance matrix received"},
    {"durations", "duration matrix received"},
    {"costs", "cost matrix received"},
    {"both", "time and distance matrix received"},
    {"all", "distance, time and cost matrix received"}};

class MatrixHandler {
 public:
  // problemData: the validated matrix item (its dump). Raises CarvCoreException
  // "no coordinates available" for an empty point list; a failure of the matrix
  // service is recorded in the status instead. A null matrixMode works as "distances".
  MatrixHandler(const base::Json& problemData, Logger& logger, MatrixService& service = processMatrixService());

  // The matrices under their answer keys, then "matrixInfo".
  const base::Json& content() const { return content_; }
  // The content, moved out: a matrix of 2000 x 2000 points is 4,000,000 values.
  base::Json takeContent() { return std::move(content_); }
  const std::string& status() const { return status_; }
  int httpStatus() const { return httpStatus_; }
  const std::string& message() const { return message_; }

 private:
  Logger& logger_;
  base::Json content_ = base::Json::object();
  int httpStatus_ = 200;
  std::string status_ = "ok";
  std::string message_ = "ok";
};

}  // namespace carvantaCore
