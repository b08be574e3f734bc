# The solution tab over a warehouse solution of 5,000 customers: one rebuild,
# and one tap on an assignment until the tab shows it selected.
add_executable(solution_tab_bench ${CMAKE_CURRENT_LIST_DIR}/solution_tab_bench.cpp)
target_compile_options(solution_tab_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(solution_tab_bench PRIVATE app)
