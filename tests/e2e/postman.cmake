# Postman items (cpp) over the line protocol, solved by the model file and the
# modelling-language program beside the backend.
carvanta_test(postman_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/postman_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra
  TIMEOUT 300)
add_dependencies(postman_e2e_test modra)
