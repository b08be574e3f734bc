# Validating, hashing and resolving a data variant of a scenario with 10,000
# nodes and 50,000 edges.
find_package(benchmark REQUIRED)
add_executable(scenario_bench ${CMAKE_CURRENT_LIST_DIR}/scenario_bench.cpp)
target_compile_options(scenario_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(scenario_bench PRIVATE carvantaScenario benchmark::benchmark)

# A large scenario received over the line protocol of carvantaStdio: the time of
# each request and the host's peak memory (validation and refusal, no solving).
add_executable(scenario_request_bench ${CMAKE_CURRENT_LIST_DIR}/scenario_request_bench.cpp)
target_compile_options(scenario_request_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(scenario_request_bench PRIVATE carvantaE2eDriver)
