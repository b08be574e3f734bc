# Preparing a mincostflow problem of a scenario on a bee-line network of 2,000
# nodes and 6,000 edges (the whole square matrix of its nodes is fetched);
# target: below 1 s.
find_package(benchmark REQUIRED)
add_executable(scenflow_bench ${CMAKE_CURRENT_LIST_DIR}/scenflow_bench.cpp)
target_compile_options(scenflow_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(scenflow_bench PRIVATE carvantaScenarioSolver benchmark::benchmark)
