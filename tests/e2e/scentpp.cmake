# Transportation problems of a scenario (tpp: min, max, maxflow) through
# carvantaStdio with bee-line matrices; solution documents checked key by key
# and against the exported JSON Schema by python3-jsonschema.
find_program(CARVANTA_SCENTPP_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
carvanta_test(scentpp_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scentpp_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e modra
  TIMEOUT 600)
target_compile_definitions(scentpp_e2e_test PRIVATE
  TRANSPORT_EXAMPLE="${CMAKE_SOURCE_DIR}/tests/scenarios/transport.crva"
  RESULT_SCHEMA_CHECK="${CMAKE_CURRENT_LIST_DIR}/check_result_schema.py"
  CARVANTA_SCHEMA_DUMP="$<TARGET_FILE:carvantaSchemaDump>"
  PYTHON3="${CARVANTA_SCENTPP_PYTHON3}")
add_dependencies(scentpp_e2e_test carvantaSchemaDump modra)
