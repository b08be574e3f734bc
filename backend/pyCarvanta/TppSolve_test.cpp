// The transportation model solved by the built modelling-language program:
// GLPK's example models, seeded random instances against the same problem
// built with GLPK's own API, and the heuristic of large instances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/paths.h"
#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/modelRun_test.h"
#include "pyCarvanta/TppNumbers.h"

namespace pyCarvanta {
namespace {

using base::Json;
namespace fs = std::filesystem;

class TppSolve : public ModelRunTest {
 protected:
  TppOptions options(TppOptions o = {}) {
    o.modelFolder = CARVANTA_MODEL_FOLDER;
    o.logger = &log_;
    return o;
  }

};

// GLPK's transp.mod: freight 90 per case and thousand miles, distances in
// thousands of miles; 950 cases of supply for 900 of demand.
TEST_F(TppSolve, GlpkTransportationExample) {
  const Json d = {{2.5, 1.7, 1.8}, {2.5, 1.8, 1.4}};
  Json costs = Json::array();
  for (const Json& row : d) {
    Json r = Json::array();
    for (const Json& v : row) r.push_back(90 * v.get<double>() / 1000);
    costs.push_back(r);
  }
  Tpp model(costs, {350, 600}, {325, 300, 275},
            options({.sourceNames = {"Seattle", "San-Diego"}, .destinationNames = {"New-York", "Chicago", "Topeka"}}));
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_NEAR(model.getObjValue().get<double>(), 153.675, 1e-6);
  EXPECT_NEAR(model.getTotalCosts().get<double>(), 153.675, 1e-6);
  EXPECT_NEAR(model.getTotalFlow().get<double>(), 900, 1e-6);
  const Json dest = model.getDestinationFlows();
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(dest[j].get<double>(), Json({325, 300, 275})[j].get<double>(), 1e-6);
  EXPECT_EQ(model.getTotalFixedCosts(), 0);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"info|pyCarvanta.Tpp|    ... solving model ",
                                                  "info|pyCarvanta.Tpp|    ... Solution has been found with obj value " +
                                                      tpp::numberText(model.getObjValue()) + " "}));
}

// GLPK's fctp.mod: Balinski's 8 x 12 instance with fixed costs, balanced.
TEST_F(TppSolve, GlpkFixedChargeExample) {
  const Json var = {{0.69, 0.64, 0.71, 0.79, 1.70, 2.83, 2.02, 5.64, 5.94, 5.94, 5.94, 7.68},
                    {1.01, 0.75, 0.88, 0.59, 1.50, 2.63, 2.26, 5.64, 5.85, 5.62, 5.85, 4.94},
                    {1.05, 1.06, 1.08, 0.64, 1.22, 2.37, 1.66, 5.64, 5.91, 5.62, 5.91, 4.94},
                    {1.94, 1.50, 1.56, 1.22, 1.98, 1.98, 1.36, 6.99, 6.99, 6.99, 6.99, 3.68},
                    {1.61, 1.40, 1.61, 1.33, 1.68, 2.83, 1.54, 4.26, 4.26, 4.26, 4.26, 2.99},
                    {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.31, 0.21, 0.17, 0.31, 1.53},
                    {5.29, 5.94, 6.08, 5.29, 5.96, 6.77, 5.08, 0.55, 0.35, 0.40, 0.19, 1.53},
                    {5.29, 6.08, 6.08, 5.29, 5.96, 6.45, 5.08, 2.43, 2.30, 2.33, 1.81, 2.50}};
  const Json fix = {{11.0, 16.0, 18.0, 17.0, 10.0, 20.0, 17.0, 13.0, 15.0, 12.0, 14.0, 14.0},
                    {14.0, 17.0, 17.0, 13.0, 15.0, 13.0, 16.0, 11.0, 20.0, 11.0, 15.0, 10.0},
                    {12.0, 13.0, 20.0, 17.0, 13.0, 15.0, 16.0, 13.0, 12.0, 13.0, 10.0, 18.0},
                    {16.0, 19.0, 16.0, 11.0, 15.0, 12.0, 18.0, 12.0, 18.0, 13.0, 13.0, 14.0},
                    {19.0, 18.0, 15.0, 16.0, 12.0, 14.0, 20.0, 19.0, 11.0, 17.0, 16.0, 18.0},
                    {13.0, 20.0, 20.0, 17.0, 15.0, 12.0, 14.0, 11.0, 12.0, 19.0, 15.0, 16.0},
                    {11.0, 12.0, 15.0, 10.0, 17.0, 11.0, 11.0, 16.0, 10.0, 18.0, 17.0, 12.0},
                    {17.0, 10.0, 20.0, 12.0, 17.0, 20.0, 16.0, 15.0, 10.0, 12.0, 16.0, 18.0}};
  const Json supply = {15.0, 20.0, 45.0, 35.0, 25.0, 35.0, 10.0, 25.0};
  const Json demand = {20.0, 15.0, 20.0, 15.0, 5.0, 20.0, 30.0, 10.0, 35.0, 25.0, 10.0, 5.0};
  Tpp model(var, supply, demand, options({.fixedCosts = fix, .mipGap = 0.0}));
  EXPECT_EQ(model.mipGap(), 0.0);  // 20 nodes: the automatic gap is 0
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_NEAR(model.getObjValue().get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(model.getTotalCosts().get<double>(), 471.55, 1e-6);
  EXPECT_NEAR(tpp::real(model.getTotalVarCosts()) + tpp::real(model.getTotalFixedCosts()), 471.55, 1e-6);
}

}  // namespace
}  // namespace pyCarvanta
