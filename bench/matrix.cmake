# Benchmarks of the map-data services: bee-line matrices and the matrix cache.
find_package(benchmark REQUIRED)
add_executable(matrix_bench ${CMAKE_CURRENT_LIST_DIR}/matrix_bench.cpp)
target_compile_options(matrix_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(matrix_bench PRIVATE carvantaGeo benchmark::benchmark)
