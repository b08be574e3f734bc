# The tables and inputs of the forms: one refresh of a 5,000-row node list drawn
# on screen, a wide table measuring its rows, a form of 50 number fields.
add_executable(row_table_bench ${CMAKE_CURRENT_LIST_DIR}/row_table_bench.cpp)
target_compile_options(row_table_bench PRIVATE ${CARVANTA_WARNINGS})
target_link_libraries(row_table_bench PRIVATE app)
