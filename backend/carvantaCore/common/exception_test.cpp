#include "carvantaCore/common/exception.h"

#include <gtest/gtest.h>

namespace carvantaCore {
namespace {

TEST(CarvCoreException, DefaultStatusIs400AndTextIsTheMessageAlone) {
  const CarvCoreException e("problem id: x not found");
  EXPECT_EQ(e.httpStatus(), 400);
  EXPECT_STREQ(e.what(), "problem id: x not found");
}

TEST(CarvLimitException, IsCaughtAsCoreExceptionWithItsStatus) {
  try {
    throw CarvLimitException("server is busy - too many problems in queue, please try again later", 503);
  } catch (const CarvCoreException& e) {
    EXPECT_EQ(e.httpStatus(), 503);
    EXPECT_STREQ(e.what(), "server is busy - too many problems in queue, please try again later");
    return;
  }
  ADD_FAILURE() << "not caught as CarvCoreException";
}

TEST(CarvLimitException, KeepsTheBaseDefaultStatus) { EXPECT_EQ(CarvLimitException("limit").httpStatus(), 400); }

}  // namespace
}  // namespace carvantaCore
