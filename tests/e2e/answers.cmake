# Answers of the modelling-language program that no solution can have (a NaN
# objective, a field that is no number, values beyond a variable's bounds or
# type, elements left out, traversal counts that no postman tour has), solved
# through carvantaStdio by the program beside it, whose solution file a wrapper
# edits on the way back.
carvanta_test(answers_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/answers_e2e_test.cpp
  DEPS carvantaE2eHost
  LABELS e2e modra)
add_dependencies(answers_e2e_test modra)
