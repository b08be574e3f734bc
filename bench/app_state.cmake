# What a screen refresh asks of the application state for 5,000 customers.
find_package(benchmark REQUIRED)
add_executable(app_state_bench ${CMAKE_CURRENT_LIST_DIR}/app_state_bench.cpp)
target_compile_options(app_state_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(app_state_bench PRIVATE appCore benchmark::benchmark)
