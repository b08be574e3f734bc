# The scenario document: its records, consistency checks, data variants, data
# hash, and the validation of the requests that carry a scenario.
carvanta_library(carvantaScenario
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scenarioRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenarioChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenarioDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenarioRequests.cpp
  DEPS base carvantaCoreException carvantaItems)

carvanta_test(scenario_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scenarioRecords_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenarioChecks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenarioDocument_test.cpp
  DEPS carvantaScenario
  LABELS carvantaCore)

# The request fronts, also through the line server (whose request threads run them).
carvanta_test(scenarioRequests_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenarioRequests_test.cpp
  DEPS carvantaScenario carvantaCore
  LABELS carvantaCore concurrency)

# The scenario schema checked by python3-jsonschema (meta-schema, then the
# hand-made scenarios of tests/scenarios and a table of record-level cases).
find_program(CARVANTA_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(CARVANTA_SYSTEM_PYTHON3)
  add_test(NAME scenario_jsonschema
    COMMAND ${CARVANTA_SYSTEM_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/schema/check_scenario_schema.py
            $<TARGET_FILE:carvantaSchemaDump> ${PROJECT_SOURCE_DIR}/tests/scenarios)
  set_tests_properties(scenario_jsonschema PROPERTIES LABELS carvantaCore TIMEOUT 300)
endif()
