# carvantaStdio with a web-service configuration naming the fake services of
# osm_data (run without network: only 127.0.0.1 exists for it and the host).
if(TARGET osm_data_fakes)
  osm_data_test(osm_e2e_test NETWORK
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/osm_e2e_test.cpp
    DEPS carvantaE2eDriver
    LABELS e2e)
endif()
