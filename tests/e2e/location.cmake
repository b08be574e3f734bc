# Discrete location and covering problems (wlp, pmedian, pcentre, scp, mcp items)
# solved through carvantaStdio by the model files and the modelling-language
# program beside it, on small items and on OR-Library instances.
carvanta_library(carvantaOrlib SOURCES ${CMAKE_CURRENT_LIST_DIR}/orlibInstances.cpp DEPS base)
carvanta_test(location_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/location_e2e_test.cpp
  DEPS carvantaE2eHost carvantaOrlib
  LABELS e2e modra
  TIMEOUT 600)
add_dependencies(location_e2e_test modra)
