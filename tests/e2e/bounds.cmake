# Inputs at the edges of their ranges through carvantaStdio: values that would
# wrap, overflow or exhaust memory are refused or reported with their field,
# vehicle or node.
carvanta_test(bounds_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bounds_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e)
