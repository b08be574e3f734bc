# Benchmarks of the map-data services: bee-line matrices and the matrix cache.
find_package(benchmark REQUIRED)
add_executable(matrix_bench ${CMAKE_CURRENT_LIST_DIR}/matrix_bench.cpp)
target_compile_options(matrix_bench PRIVATE ${CARVANTA_WARNINGS})
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(matrix_bench PRIVATE carvantaGeo benchmark::benchmark SQLite::SQLite3 ZLIB::ZLIB PkgConfig::BENCH_LIBDEFLATE)
