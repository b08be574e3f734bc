# Parse, check and application of a pasted table of 10,000 rows, the check of a
# pasted pickup and delivery list of 10,000 rows, the check of 10,000 pasted edge rows against a network of 10,000 edges, the analysis of a
# pasted line of 50,000 cells, and the workbooks of a solution with 10,000
# connections and of a tour of 10,000 legs (targets: below 300 ms each).
find_package(benchmark REQUIRED)
add_executable(tables_bench ${CMAKE_CURRENT_LIST_DIR}/tables_bench.cpp)
target_compile_options(tables_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(tables_bench PRIVATE appCore benchmark::benchmark)
