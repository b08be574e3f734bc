# Continuous location problems (contpmedian, contpcentre) through carvantaStdio:
# `solve` of items and `solveScenario` of bee-line scenarios; the answers are
# checked against the exported JSON Schema by python3-jsonschema.
find_program(CARVANTA_CONTLOC_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
carvanta_test(contloc_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contloc_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e modra
  TIMEOUT 600)
target_compile_definitions(contloc_e2e_test PRIVATE
  RESULT_SCHEMA_CHECK="${CMAKE_CURRENT_LIST_DIR}/check_result_schema.py"
  CARVANTA_SCHEMA_DUMP="$<TARGET_FILE:carvantaSchemaDump>"
  PYTHON3="${CARVANTA_CONTLOC_PYTHON3}")
add_dependencies(contloc_e2e_test carvantaSchemaDump modra)
