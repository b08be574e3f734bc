# Transportation problems (tpp items) solved through carvantaStdio by the model
# file and the modelling-language program beside it.
carvanta_test(transport_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transport_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e)
add_dependencies(transport_e2e_test modra)
