# The map pane with 5,000 nodes and 10,000 edges at 864 x 820 px: full render,
# pan frame and hover hit test (offscreen platform).
add_executable(ui_responsiveness ${CMAKE_CURRENT_LIST_DIR}/ui_responsiveness_bench.cpp)
target_compile_options(ui_responsiveness PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(ui_responsiveness PRIVATE appMapView)

# The studio's main screen (map and data panel) with 5,000 nodes at 1440 x 900:
# one keystroke in the node name field until every panel has refreshed.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
add_executable(ui_responsiveness_keystroke ${CMAKE_CURRENT_LIST_DIR}/ui_responsiveness_keystroke.cpp)
target_compile_options(ui_responsiveness_keystroke PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(ui_responsiveness_keystroke PRIVATE app Qt6::Test)
