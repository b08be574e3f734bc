# The convert request through carvantaStdio: old X files become scenarios.
carvanta_test(convert_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_e2e_test.cpp
  DEPS carvantaE2eDriver
  LABELS e2e)
