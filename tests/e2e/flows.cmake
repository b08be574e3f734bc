# Network-flow problems (mincostflow, maxflow, multicommodity, multimodal,
# multistagewlp) solved through carvantaStdio by the model files and the
# modelling-language program beside it.
carvanta_test(flows_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flows_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e)
add_dependencies(flows_e2e_test modra)
