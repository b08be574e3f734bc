# The bee-line `matrix` request over the real pipes of carvantaStdio at 500 to
# 4,000 points: answer size, time and the host's peak memory (matrix_answer.md).
add_executable(matrix_answer_bench ${CMAKE_CURRENT_LIST_DIR}/matrix_answer_bench.cpp)
target_compile_options(matrix_answer_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(matrix_answer_bench PRIVATE carvantaE2eDriver)
