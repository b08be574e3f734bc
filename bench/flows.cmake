# The flow models on generated networks, with GLPK's own network routines
# beside them; the model files beside the program as in an installation.
find_path(GLPK_BENCH_INCLUDE_DIR glpk.h REQUIRED)
find_library(GLPK_BENCH_LIBRARY glpk REQUIRED)
add_executable(flows_bench ${CMAKE_CURRENT_LIST_DIR}/flows_bench.cpp)
target_compile_options(flows_bench PRIVATE ${CARVANTA_WARNINGS})
target_include_directories(flows_bench PRIVATE ${GLPK_BENCH_INCLUDE_DIR})
target_link_libraries(flows_bench PRIVATE flowInstances pyCarvantaNwf ${GLPK_BENCH_LIBRARY})
target_compile_definitions(flows_bench PRIVATE CARVANTA_MODRAHOME="${CARVANTA_MODRAHOME}")
foreach(model minCostFlow.modra maxFlow.modra multiCommodity.modra)
  configure_file(${PROJECT_SOURCE_DIR}/backend/pyCarvanta/models/${model}
    ${CMAKE_CURRENT_BINARY_DIR}/models/${model} COPYONLY)
endforeach()
add_dependencies(flows_bench modra)
