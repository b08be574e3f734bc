# Routing problems of a scenario (tsp, cpp, vrp, pdp) through carvantaStdio, with
# bee-line matrices; the results of the example scenario are checked against the
# exported JSON Schema by python3-jsonschema.
find_program(CARVANTA_SCENROUTE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
carvanta_test(scenroute_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenroute_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e concurrency)
target_compile_definitions(scenroute_e2e_test PRIVATE
  ROUTING_EXAMPLE="${CMAKE_CURRENT_LIST_DIR}/routingExample.crva"
  RESULT_SCHEMA_CHECK="${CMAKE_CURRENT_LIST_DIR}/check_result_schema.py"
  CARVANTA_SCHEMA_DUMP="$<TARGET_FILE:carvantaSchemaDump>"
  PYTHON3="${CARVANTA_SCENROUTE_PYTHON3}")
add_dependencies(scenroute_e2e_test carvantaSchemaDump modra)
