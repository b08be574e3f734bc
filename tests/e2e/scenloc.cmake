# Discrete location and covering problems of a scenario (wlp, pmedian, pcentre,
# scp, mcp) and the covering radius through carvantaStdio, with bee-line
# matrices; the answers are checked against the exported JSON Schema by
# python3-jsonschema.
carvanta_test(scenloc_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenloc_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra
  TIMEOUT 600)
add_dependencies(scenloc_e2e_test modra)
