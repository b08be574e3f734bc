# The random scenario generator on the whole city list.
find_package(benchmark REQUIRED)
add_executable(generator_bench ${CMAKE_CURRENT_LIST_DIR}/generator_bench.cpp)
target_compile_options(generator_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(generator_bench PRIVATE appCore benchmark::benchmark)
