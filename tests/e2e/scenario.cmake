# The scenario document through carvantaStdio: the data hash that the solution
# documents of its problems name, with bee-line matrices.
carvanta_test(scenario_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenario_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e)
