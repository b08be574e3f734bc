# Continuous location problems (contpmedian, contpcentre) through carvantaStdio:
# `solve` of items and `solveScenario` of bee-line scenarios; the answers are
# checked against the exported JSON Schema by python3-jsonschema.
carvanta_test(contloc_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contloc_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra
  TIMEOUT 600)
add_dependencies(contloc_e2e_test modra)
