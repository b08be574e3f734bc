# Flow problems of a scenario (mincostflow, maxflow, shortestpath, ...) through
# carvantaStdio with bee-line matrices; solution documents checked key by key
# and against the exported JSON Schema by python3-jsonschema.
find_program(CARVANTA_SCENFLOW_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
carvanta_test(scenflow_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenflow_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e)
target_compile_definitions(scenflow_e2e_test PRIVATE
  FLOWS_EXAMPLE="${CMAKE_SOURCE_DIR}/tests/scenarios/flows.crva"
  RESULT_SCHEMA_CHECK="${CMAKE_CURRENT_LIST_DIR}/check_result_schema.py"
  CARVANTA_SCHEMA_DUMP="$<TARGET_FILE:carvantaSchemaDump>"
  PYTHON3="${CARVANTA_SCENFLOW_PYTHON3}")
add_dependencies(scenflow_e2e_test carvantaSchemaDump modra)
