# Reading and writing the app's scenario document of 10,000 nodes and 30,000 edges.
find_package(benchmark REQUIRED)
add_executable(app_scenario_bench ${CMAKE_CURRENT_LIST_DIR}/app_scenario_bench.cpp)
target_compile_options(app_scenario_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(app_scenario_bench PRIVATE appCore benchmark::benchmark)
