# Reading the solution file of a run with 1,000,000 variables as the modelling-
# language client does (modra_solution.md).
find_package(benchmark REQUIRED)
add_executable(modra_solution_bench ${CMAKE_CURRENT_LIST_DIR}/modra_solution_bench.cpp)
target_compile_options(modra_solution_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(modra_solution_bench PRIVATE pyModra benchmark::benchmark)
