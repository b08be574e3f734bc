# Map-data services: bee-line matrices, the shared matrix cache, the data-version
# check, the matrix service and the handlers of the geo requests.
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MATRIX_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)  # the fake servers of the tests

set(_matrix_dir ${CMAKE_CURRENT_LIST_DIR})

# CarvCoreException is defined in exception.cpp, which belongs to the host's part
# of this package; CARVANTA_CORE_EXCEPTION_LIB names the library that holds it.
if(NOT DEFINED CARVANTA_CORE_EXCEPTION_LIB)
  set(CARVANTA_CORE_EXCEPTION_LIB "")
endif()

carvanta_library(carvantaMatrix
  SOURCES
    ${_matrix_dir}/rounding.cpp
    ${_matrix_dir}/geoPoints.cpp
    ${_matrix_dir}/rawMatrices.cpp
    ${_matrix_dir}/beeLine.cpp
    ${_matrix_dir}/matrixCache.cpp
    ${_matrix_dir}/dataVersion.cpp
    ${_matrix_dir}/osmClient.cpp
    ${_matrix_dir}/matrixService.cpp
    ${_matrix_dir}/matrixHandler.cpp
    ${_matrix_dir}/routeHandler.cpp
    ${_matrix_dir}/geoCodingHandler.cpp
    ${_matrix_dir}/geoService.cpp
  DEPS base ${CARVANTA_CORE_EXCEPTION_LIB} osm_data SQLite::SQLite3 ZLIB::ZLIB)

carvanta_test(carvantaMatrix_test
  SOURCES
    ${_matrix_dir}/rounding_test.cpp
    ${_matrix_dir}/geoPoints_test.cpp
    ${_matrix_dir}/rawMatrices_test.cpp
    ${_matrix_dir}/beeLine_test.cpp
    ${_matrix_dir}/matrixCache_test.cpp
    ${_matrix_dir}/dataVersion_test.cpp
    ${_matrix_dir}/osmClient_test.cpp
    ${_matrix_dir}/matrixService_test.cpp
    ${_matrix_dir}/matrixHandler_test.cpp
    ${_matrix_dir}/routeHandler_test.cpp
    ${_matrix_dir}/geoCodingHandler_test.cpp
    ${_matrix_dir}/geoService_test.cpp
  DEPS carvantaMatrix osm_data_fakes PkgConfig::MATRIX_HTTPLIB
  LABELS carvantaCore)
target_compile_definitions(carvantaMatrix_test PRIVATE SQLITE3_SHELL="/usr/bin/sqlite3")

# Several processes on one cache file, and threads on one matrix service.
add_executable(matrixCacheShareHelper ${_matrix_dir}/matrixCacheShareHelper.cpp)
target_compile_options(matrixCacheShareHelper PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(matrixCacheShareHelper PRIVATE carvantaMatrix)
carvanta_test(carvantaMatrix_concurrency_test
  SOURCES
    ${_matrix_dir}/matrixCacheShare_test.cpp
    ${_matrix_dir}/matrixServiceThreads_test.cpp
  DEPS carvantaMatrix
  LABELS carvantaCore concurrency)
add_dependencies(carvantaMatrix_concurrency_test matrixCacheShareHelper)
target_compile_definitions(carvantaMatrix_concurrency_test PRIVATE
  MATRIX_CACHE_SHARE_HELPER="$<TARGET_FILE:matrixCacheShareHelper>")
