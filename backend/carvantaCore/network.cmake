# Shortest ways through networks (used by the scenario solver).
carvanta_library(carvantaNetwork
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shortestPaths.cpp
  DEPS base)
carvanta_test(shortestPaths_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shortestPaths_test.cpp
  DEPS carvantaNetwork
  LABELS carvantaCore)
