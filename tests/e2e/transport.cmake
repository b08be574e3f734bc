# Transportation problems (tpp items) solved through carvantaStdio by the model
# file and the modelling-language program beside it; the results are checked
# against the exported JSON Schema by python3-jsonschema.
find_program(CARVANTA_TRANSPORT_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
carvanta_test(transport_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transport_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e)
target_compile_definitions(transport_e2e_test PRIVATE
  RESULT_SCHEMA_CHECK="${CMAKE_CURRENT_LIST_DIR}/check_result_schema.py"
  CARVANTA_SCHEMA_DUMP="$<TARGET_FILE:carvantaSchemaDump>"
  PYTHON3="${CARVANTA_TRANSPORT_PYTHON3}")
add_dependencies(transport_e2e_test modra carvantaSchemaDump)
