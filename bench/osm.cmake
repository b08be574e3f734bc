# Benchmark of the web-service client: a 2500 x 2500 table assembled from the
# answers of the fake openrouteservice, and the plausibility check on 1000 x 2500 cells.
if(TARGET osm_data_fakes)
  add_executable(osm_bench ${CMAKE_CURRENT_LIST_DIR}/osm_bench.cpp)
  target_compile_options(osm_bench PRIVATE ${CARVANTA_WARNINGS})
  target_link_libraries(osm_bench PRIVATE osm_data osm_data_fakes)
endif()
