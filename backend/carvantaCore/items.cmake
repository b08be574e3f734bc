# Request items, result records and their JSON Schema.
carvanta_library(carvantaItems
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/items.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results.cpp
  DEPS base carvantaCoreException)

# The schema describes the scenario document too, whose records (scenario.cmake)
# build on the items.
carvanta_library(carvantaSchema
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/schema.cpp
  DEPS carvantaItems carvantaScenario)

carvanta_test(items_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/items_test.cpp
  DEPS carvantaItems
  LABELS carvantaCore)

carvanta_test(results_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/results_test.cpp
  DEPS carvantaItems
  LABELS carvantaCore)

carvanta_test(schema_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/schema_test.cpp
  DEPS carvantaSchema
  LABELS carvantaCore)

# Writes the schema document (the content of carvanta.schema.json) to stdout.
add_executable(carvantaSchemaDump ${CMAKE_CURRENT_LIST_DIR}/schemaDump.cpp)
target_compile_options(carvantaSchemaDump PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(carvantaSchemaDump PRIVATE carvantaSchema)

# The exported schema checked by a validator that we did not write: Debian's
# python3-jsonschema checks it against the 2020-12 meta-schema and gives a
# table of valid and invalid documents the same verdicts as our records.
find_program(CARVANTA_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(CARVANTA_SYSTEM_PYTHON3)
  add_test(NAME schema_jsonschema
    COMMAND ${CARVANTA_SYSTEM_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/schema/check_schema.py
            $<TARGET_FILE:carvantaSchemaDump> ${PROJECT_SOURCE_DIR}/tests/schema/cases.json)
  set_tests_properties(schema_jsonschema PROPERTIES LABELS carvantaCore TIMEOUT 300)
endif()
