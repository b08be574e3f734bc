# Flow problems of a scenario (mincostflow, maxflow, shortestpath, ...) through
# carvantaStdio with bee-line matrices; solution documents checked key by key
# and against the exported JSON Schema by python3-jsonschema.
carvanta_test(scenflow_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenflow_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e)
target_compile_definitions(scenflow_e2e_test PRIVATE
  FLOWS_EXAMPLE="${CMAKE_SOURCE_DIR}/tests/scenarios/flows.crva")
add_dependencies(scenflow_e2e_test modra)
