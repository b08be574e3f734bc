# Validating, hashing and resolving a data variant of a scenario with 10,000
# nodes and 50,000 edges.
find_package(benchmark REQUIRED)
add_executable(scenario_bench ${CMAKE_CURRENT_LIST_DIR}/scenario_bench.cpp)
target_compile_options(scenario_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(scenario_bench PRIVATE carvantaScenario benchmark::benchmark)
