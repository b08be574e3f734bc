# Routing problems of a scenario (tsp, cpp, vrp, pdp) through carvantaStdio, with
# bee-line matrices; the results of the example scenario are checked against the
# exported JSON Schema by python3-jsonschema.
carvanta_test(scenroute_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenroute_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e concurrency)
target_compile_definitions(scenroute_e2e_test PRIVATE
  ROUTING_EXAMPLE="${CMAKE_CURRENT_LIST_DIR}/routingExample.crva")
add_dependencies(scenroute_e2e_test modra)
