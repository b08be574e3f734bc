# The legacy converter on generated files: a network-flow file of 20,000 nodes and
# 60,000 edges, a transportation file of 300 x 300 with blocked pairs and
# capacities, and 20,000 rows of one id at different places; each also at twice
# the size. Reading, building and the whole conversion with validation.
find_package(benchmark REQUIRED)
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
target_compile_options(convert_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(convert_bench PRIVATE carvantaConvert benchmark::benchmark)
