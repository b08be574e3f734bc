#include "carvantaCore/common/errorReport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {
namespace {

TEST(ErrorReport, NamesTypeAndTextOfEveryNestedError) {
  std::exception_ptr error;
  try {
    try {
      throw CarvCoreException("inner text", 422);
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer text"));
    }
  } catch (...) {
    error = std::current_exception();
  }
  const std::string report = errorReport(error);
  EXPECT_NE(report.find("outer text"), std::string::npos) << report;
  EXPECT_NE(report.find("carvantaCore::CarvCoreException: inner text"), std::string::npos) << report;
  EXPECT_LT(report.find("outer text"), report.find("inner text"));
  EXPECT_EQ(errorText(error), "outer text");
}

TEST(ErrorReport, ValuesThatAreNoStdException) {
  const auto error = std::make_exception_ptr(42);
  EXPECT_EQ(errorReport(error), "unknown error");
  EXPECT_EQ(errorText(error), "unknown error");
}

}  // namespace
}  // namespace carvantaCore
