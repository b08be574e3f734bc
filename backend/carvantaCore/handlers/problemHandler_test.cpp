// The steps that every problem handler shares.
#include "carvantaCore/handlers/problemHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "pyCarvanta/exception.h"
#include "pyModra/ModraException.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::parseJson;
using testing::LineLogger;
using testing::points;

// Inherits the base constructors and republishes the shared steps under public names, so that a
// test can call one step on its own without an item of a concrete problem kind.
class Probe : public ProblemHandler {
 public:
  using ProblemHandler::bipartiteMatrix_;
  using ProblemHandler::checkLength_;
  using ProblemHandler::checkNrOfNodes_;
  using ProblemHandler::loadMatrix_;
  using ProblemHandler::maxSolvingTime_;
  using ProblemHandler::ProblemHandler;
  using ProblemHandler::rethrowBuildFailure;
  using ProblemHandler::rethrowSolveFailure;
  using ProblemHandler::runModel;
  // Stands in for a solve(): results() can then be tested on contents the test chooses, with no
  // model run.
  void setResults(Json results) { results_ = std::move(results); }
};

// Passed as the item to loadMatrix_; its source name is what the tests expect back in matrixInfo.
const Json kBeeline = {{"matrixSource", "beeline"}};

// Runs a step and returns the text of its CarvCoreException. A step that returns normally yields
// "no failure", so a comparison with the expected message fails and shows why. Exceptions of other
// types are not caught here and fail the calling test.
std::string messageOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const CarvCoreException& e) {
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_EQ(e.httpStatus(), 400);
    return e.what();
  }
  return "no failure";
}

TEST(ProblemHandler, NodeLimitOfTheSection) {
  LineLogger log;
  // A missing, a null and a zero maxNodes all mean that there is no limit.
  for (const char* section : {"{}", R"({"maxNodes": null})", R"({"maxNodes": 0})"}) {
    Probe open(Json::object(), log, parseJson(section));
    EXPECT_NO_THROW(open.checkNrOfNodes_(100000)) << section;
  }
  Probe limited(Json::object(), log, parseJson(R"({"maxNodes": 100})"));
  // The limit is inclusive: 100 nodes pass under a maximum of 100, and 101 is the first count
  // refused.
  EXPECT_NO_THROW(limited.checkNrOfNodes_(100));
  EXPECT_EQ(messageOf([&] { limited.checkNrOfNodes_(101); }), "number of nodes 101 size exceeds maximum of 100");
}

TEST(ProblemHandler, SolvingTimeCap) {
  LineLogger log;
  Probe capped(Json::object(), log, parseJson(R"({"maxSolvingTime": 60})"));
  // The result is the smaller of request and cap: 300 is cut to 60, while 30 stays.
  EXPECT_EQ(capped.maxSolvingTime_(300), 60);
  EXPECT_EQ(capped.maxSolvingTime_(30), 30);
  EXPECT_EQ(capped.maxSolvingTime_(60), 60);
  // A request without a time gets the longest time the section allows.
  EXPECT_EQ(capped.maxSolvingTime_(nullptr), 60);
  // Without a cap the request comes back as it is, and a missing time stays null, so a caller that
  // needs a number must put in its own default first.
  for (const char* section : {"{}", R"({"maxSolvingTime": 0})", R"({"maxSolvingTime": null})"}) {
    Probe open(Json::object(), log, parseJson(section));
    EXPECT_EQ(open.maxSolvingTime_(300), 300) << section;
    EXPECT_EQ(open.maxSolvingTime_(nullptr), nullptr) << section;
  }
}

TEST(ProblemHandler, LoadedMatricesMergeTheirOrigin) {
  LineLogger log;
  Probe handler(Json::object(), log, Json::object());
  // An empty list and null are refused with the same message.
  EXPECT_EQ(messageOf([&] { handler.loadMatrix_(Json::array(), kBeeline, "distances"); }),
            "no coordinates are available");
  EXPECT_EQ(messageOf([&] { handler.loadMatrix_(nullptr, kBeeline, "distances"); }), "no coordinates are available");

  const Json d = handler.loadMatrix_(points(3), kBeeline, nullptr);  // null mode: distances
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(d[0][1].is_number_integer());  // rounded
  EXPECT_EQ(d[1][1], 0);
  // A second load on the same handler adds its mode to the recorded ones instead of replacing
  // them, which the list of two matrices below checks.
  handler.loadMatrix_(points(3), kBeeline, "times");
  handler.setResults({{"route", {0, 1, 2, 0}}});
  const Json results = handler.results();
  EXPECT_EQ(results["matrixInfo"]["matrices"], parseJson(R"(["distances", "times"])"));
  EXPECT_EQ(results["matrixInfo"]["source"], "beeline");
  // In alphabetical order matrixInfo would come before route. The check therefore needs both a
  // Json that keeps the order of insertion and an origin that is appended after the results.
  EXPECT_EQ(results.begin().key(), "route");
}

TEST(ProblemHandler, ResultsCarryTheMatrixOriginOnlyWithResults) {
  LineLogger log;
  Probe loaded(Json::object(), log, Json::object());
  loaded.loadMatrix_(points(2), kBeeline, "distances");
  EXPECT_EQ(loaded.results(), Json::object());  // nothing to add it to
  // An entry that already bears the name matrixInfo is overwritten by the origin of the loaded
  // matrix.
  loaded.setResults({{"matrixInfo", "old"}, {"route", {0}}});
  const Json results = loaded.results();
  EXPECT_EQ(results.begin().key(), "matrixInfo");  // replaced in its place
  EXPECT_EQ(results["matrixInfo"]["source"], "beeline");

  Probe plain(Json::object(), log, Json::object());
  // No matrix was loaded, so the results come back exactly as they were set.
  plain.setResults({{"route", {0}}});
  EXPECT_EQ(plain.results(), parseJson(R"({"route": [0]})"));
}

TEST(ProblemHandler, BipartiteMatrixFromTheFieldOrTheCoordinates) {
  LineLogger log;
  Probe handler(Json::object(), log, Json::object());
  // A ragged matrix passes unchanged, and nothing is computed.
  auto [given, computed] = handler.bipartiteMatrix_(parseJson(R"({"varCosts": [[1, 2], [3]]})"), "varCosts");
  EXPECT_EQ(given, parseJson("[[1, 2], [3]]"));
  EXPECT_FALSE(computed);

  // The entries must be lists themselves; a flat list of numbers is no matrix.
  EXPECT_EQ(messageOf([&] { handler.bipartiteMatrix_(parseJson(R"({"varCosts": [1, 2]})"), "varCosts"); }),
            "varCosts must be a matrix [sources x destinations]");
  // One side of the coordinates is not enough. The empty varCosts sends the step on to the
  // coordinates, where the missing destinations end it.
  EXPECT_EQ(messageOf([&] {
              handler.bipartiteMatrix_(parseJson(R"({"varCosts": [], "sourceCoordinates": [[52, 13]]})"), "varCosts");
            }),
            "neither varCosts nor sourceCoordinates and destinationCoordinates are available");

  // An empty field counts as absent: 2 sources x 3 destinations from the coordinates.
  Json item = {{"type", "wlp"}, {"varCosts", Json::array()}, {"matrixSource", "beeline"}, {"matrixMode", nullptr}};
  // Five points are split without overlap, 0 and 1 as sources and 2 to 4 as destinations, so that
  // every cell can be compared with the full matrix of all five.
  item["sourceCoordinates"] = Json::array({points(5)[0], points(5)[1]});
  item["destinationCoordinates"] = Json::array({points(5)[2], points(5)[3], points(5)[4]});
  auto [matrix, fromCoordinates] = handler.bipartiteMatrix_(item, "varCosts");
  EXPECT_TRUE(fromCoordinates);
  ASSERT_EQ(matrix.size(), 2u);
  EXPECT_EQ(matrix[0].size(), 3u);
  // Column 0 is destination 2 of the combined list: the full matrix agrees.
  const Json full = handler.loadMatrix_(points(5), kBeeline, "distances");
  EXPECT_EQ(matrix[1][0], full[1][2]);
  // Column j stands for node 2 + j, so column 2 of row 0 is the way from node 0 to node 4.
  EXPECT_EQ(matrix[0][2], full[0][4]);
  // The type of the item serves as the module name in the log, and the null matrixMode is logged
  // as distances.
  EXPECT_THAT(log.lines, ::testing::Contains("debug|wlp|load distances"));
}

TEST(ProblemHandler, OptionalVectors) {
  LineLogger log;
  Probe handler(Json::object(), log, Json::object());
  // With a default, a missing vector is filled up to the expected length; without one, as for
  // demands below, it is an error.
  EXPECT_EQ(handler.checkLength_(nullptr, 3, "serviceTimes", 0), parseJson("[0, 0, 0]"));
  EXPECT_EQ(handler.checkLength_(parseJson("[4, 5, 6]"), 3, "demands"), parseJson("[4, 5, 6]"));
  EXPECT_EQ(messageOf([&] { handler.checkLength_(nullptr, 3, "demands"); }), "demands is missing");
  // The text has three characters, as many as the values expected, and is refused all the same
  // because it is no list.
  for (const char* wrong : {"[1, 2]", R"("abc")"})
    EXPECT_EQ(messageOf([&] { handler.checkLength_(parseJson(wrong), 3, "demands"); }),
              "wrong length of demands - 3 values expected")
        << wrong;
}

TEST(ProblemHandler, OneBasedSourceNumbers) {
  // Whatever is not a whole number from 1 upwards gives the single mark -1: -2 does not become -3,
  // and neither the real 2.5 nor the text "2" is converted.
  const std::vector<std::pair<const char*, std::int64_t>> cases = {{"3", 2},     {"1", 0},    {"0", -1},     {"-2", -1},
                                                                   {"null", -1}, {"2.5", -1}, {R"("2")", -1}};
  for (const auto& [index, expected] : cases)
    EXPECT_EQ(ProblemHandler::zeroBased_(parseJson(index)), expected) << index;
}

TEST(ProblemHandler, FailuresOfTheModels) {
  // Replays how a handler uses the rethrow functions: the inner catch passes the current exception
  // on, and the outer one reads what comes out. The first value is the HTTP status of a
  // CarvCoreException, 0 for another standard exception and -1 if nothing was thrown.
  auto outcome = [](const std::function<void()>& failure, bool whileSolving) -> std::pair<int, std::string> {
    try {
      try {
        failure();
      } catch (...) {
        // This call is expected to throw, so the next line is reached only for the build case.
        if (whileSolving) Probe::rethrowSolveFailure(std::current_exception());
        Probe::rethrowBuildFailure(std::current_exception());
      }
    } catch (const CarvCoreException& e) {
      return {e.httpStatus(), e.what()};
    } catch (const std::exception& e) {
      return {0, e.what()};
    }
    return {-1, ""};
  };
  auto model = [] { throw pyCarvanta::CarvException("Carvanta error: Wrong matrix."); };
  auto other = [] { throw std::out_of_range("row 7"); };
  auto core = [] { throw CarvCoreException("times are needed", 400); };

  // A message of the model keeps its wording in both phases and gets status 400.
  EXPECT_EQ(outcome(model, true), std::make_pair(400, std::string("Carvanta error: Wrong matrix.")));
  EXPECT_EQ(outcome(model, false), std::make_pair(400, std::string("Carvanta error: Wrong matrix.")));
  // A CarvCoreException passes through solving with its own text, without the prefix for
  // unexpected failures.
  EXPECT_EQ(outcome(core, true), std::make_pair(400, std::string("times are needed")));
  const auto [status, text] = outcome(other, true);
  EXPECT_EQ(status, 400);
  // For a foreign exception the type is named as well, since "row 7" alone would tell little.
  EXPECT_THAT(text, ::testing::HasSubstr("std::out_of_range: row 7"));
  // Outside solve only the model's exception is the handler's business.
  EXPECT_EQ(outcome(other, false), std::make_pair(0, std::string("row 7")));
  // Errors of our own are told in their words, without the name of a class.
  auto unreadable = [] { throw pyModra::ConversionError("ModraSolution file a.msol, line 3: no number"); };
  auto ours = [] { throw base::StatusError("no Euler tour - the used arcs are not connected", 500); };
  EXPECT_EQ(outcome(unreadable, true),
            std::make_pair(400, std::string("unexpected failure while solving - conversion error: "
                                            "ModraSolution file a.msol, line 3: no number")));
  // The status 500 of the original error is not kept: a failure while solving is reported with
  // 400.
  EXPECT_EQ(outcome(ours, true),
            std::make_pair(400, std::string("unexpected failure while solving - no Euler tour - the used arcs "
                                            "are not connected")));
}

TEST(ProblemHandler, RunsOfTheModellingLanguageModels) {
  // True means that the run went through; false is kept for a run that ended without a solution.
  EXPECT_TRUE(Probe::runModel([] {}));
  // The model's own word for a run without solution, and nothing else.
  EXPECT_FALSE(Probe::runModel([] { throw pyCarvanta::CarvException(" No solution has been found with relaxation"); }));
  EXPECT_EQ(messageOf([] { Probe::runModel([] { throw pyCarvanta::CarvException("Carvanta error: Wrong p."); }); }),
            "Carvanta error: Wrong p.");
  // A failed run of the program is a failure, whatever its text says.
  EXPECT_EQ(messageOf([] { Probe::runModel([] { throw pyModra::ModraException("No solution file"); }); }),
            "ERROR: No solution file");
  EXPECT_THAT(messageOf([] { Probe::runModel([] { throw std::out_of_range("row 7"); }); }),
              ::testing::HasSubstr("std::out_of_range: row 7"));
}

// The values that a handler shows until a derived class sets its own; solve() has no default and
// must be overridden.
TEST(ProblemHandler, TheBaseSolvesNothing) {
  LineLogger log;
  Probe handler(Json::object(), log, Json::object());
  EXPECT_THROW(handler.solve(), std::logic_error);
  EXPECT_EQ(handler.size(), "");
  EXPECT_FALSE(handler.isSolution());
  EXPECT_EQ(handler.objVal(), nullptr);
}

}  // namespace
}  // namespace carvantaCore
