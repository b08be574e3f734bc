# The map pane with 5,000 nodes and 10,000 edges at 864 x 820 px: full render,
# pan frame and hover hit test (offscreen platform).
add_executable(ui_responsiveness ${CMAKE_CURRENT_LIST_DIR}/ui_responsiveness_bench.cpp)
target_compile_options(ui_responsiveness PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(ui_responsiveness PRIVATE appMapView)
