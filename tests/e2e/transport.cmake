# Transportation problems (tpp items) solved through carvantaStdio by the model
# file and the modelling-language program beside it; the results are checked
# against the exported JSON Schema by python3-jsonschema.
carvanta_test(transport_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transport_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e)
add_dependencies(transport_e2e_test modra)
