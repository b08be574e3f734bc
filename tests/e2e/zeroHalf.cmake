# A postman item over the line protocol, solved by the program whose solver's
# first search ends as cbc's ends when its 0-1/2 cuts find no memory.
carvanta_test(zeroHalf_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zeroHalf_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra)
target_compile_definitions(zeroHalf_e2e_test PRIVATE
  ZERO_HALF_MODRAHOME="$<TARGET_FILE_DIR:modra_zero_half>/..")
add_dependencies(zeroHalf_e2e_test modra_zero_half)
