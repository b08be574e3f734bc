# Transportation problems of a scenario (tpp: min, max, maxflow) through
# carvantaStdio with bee-line matrices; solution documents checked key by key
# and against the exported JSON Schema by python3-jsonschema.
carvanta_test(scentpp_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scentpp_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra
  TIMEOUT 600)
target_compile_definitions(scentpp_e2e_test PRIVATE
  TRANSPORT_EXAMPLE="${CMAKE_SOURCE_DIR}/tests/scenarios/transport.crva")
add_dependencies(scentpp_e2e_test modra)
