# The web-service client of the map-data services (the package osm_data behind
# the interface of osmClient.h).
if(TARGET osm_data)
  carvanta_library(carvantaOsm
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/osmClientImpl.cpp
    DEPS carvantaMatrix osm_data)
  # The host and its solver processes install this client in their matrix service.
  target_link_libraries(carvantaCore PUBLIC carvantaOsm)

  # The map-data services against the fake web services (run without network).
  osm_data_test(osmClientImpl_test NETWORK
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/osmClientImpl_test.cpp
    DEPS carvantaOsm
    LABELS carvantaCore)
endif()
