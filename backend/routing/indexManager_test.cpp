#include "routing/indexManager.h"

#include <gtest/gtest.h>

#include "routing/errors.h"

namespace routing {
namespace {

TEST(RoutingIndexManager, OneDepotForAllVehicles) {
  // Nodes first (the depot keeps its own index for vehicle 0), then the further starts, then the ends.
  const RoutingIndexManager manager(4, 3, 1);
  EXPECT_EQ(manager.num_indices(), 4 + 2 + 3);
  for (int node = 0; node < 4; ++node) EXPECT_EQ(manager.NodeToIndex(node), node);
  EXPECT_EQ(manager.GetStartIndex(0), 1);
  EXPECT_EQ(manager.GetStartIndex(1), 4);
  EXPECT_EQ(manager.GetStartIndex(2), 5);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(manager.GetEndIndex(v), 6 + v);
  for (int64_t index : {1, 4, 5, 6, 7, 8}) EXPECT_EQ(manager.IndexToNode(index), 1);
}

TEST(RoutingIndexManager, SeparateStartAndEnd) {
  // A node that is only an end has no index of its own: the dummy-start TSP shape.
  const RoutingIndexManager manager(4, 1, std::vector<int>{0}, std::vector<int>{3});
  EXPECT_EQ(manager.num_indices(), 4);
  EXPECT_EQ(manager.NodeToIndex(3), -1);
  EXPECT_EQ(manager.GetStartIndex(0), 0);
  EXPECT_EQ(manager.GetEndIndex(0), 3);
  EXPECT_EQ(manager.IndexToNode(3), 3);
  EXPECT_EQ(manager.IndexToNode(2), 2);
}

TEST(RoutingIndexManager, StartEqualToEnd) {
  const RoutingIndexManager manager(3, 1, std::vector<int>{2}, std::vector<int>{2});
  EXPECT_EQ(manager.num_indices(), 4);
  EXPECT_EQ(manager.GetStartIndex(0), 2);
  EXPECT_EQ(manager.GetEndIndex(0), 3);
  EXPECT_EQ(manager.IndexToNode(3), 2);
}

TEST(RoutingIndexManager, RefusesWhatIsOutOfRange) {
  EXPECT_THROW(RoutingIndexManager(3, 1, 3), RoutingError);
  EXPECT_THROW(RoutingIndexManager(3, 1, -1), RoutingError);
  EXPECT_THROW(RoutingIndexManager(3, 2, std::vector<int>{0}, std::vector<int>{0, 1}), RoutingError);
  const RoutingIndexManager manager(3, 1, 0);
  EXPECT_THROW(manager.NodeToIndex(3), RoutingError);
  EXPECT_THROW(manager.IndexToNode(manager.num_indices()), RoutingError);
  EXPECT_THROW(manager.IndexToNode(-1), RoutingError);
  EXPECT_THROW(manager.GetStartIndex(1), RoutingError);
}

}  // namespace
}  // namespace routing
