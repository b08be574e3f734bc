# The routing problems of a scenario (tsp, cpp, vrp, pdp): preparations and
# results mappers. The preparations are members of the scenario solver, whose
# library (solver.cmake) is defined after this fragment, so they join it once
# the whole folder has been read.
set(CARVANTA_SCENROUTE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(carvanta_scenroute)
  if(NOT TARGET carvantaScenarioSolver)
    message(WARNING "scenroute.cmake: no carvantaScenarioSolver target, the routing problems are left out")
    return()
  endif()
  set(dir ${CARVANTA_SCENROUTE_DIR})
  target_sources(carvantaScenarioSolver PRIVATE
    ${dir}/routingValues.cpp
    ${dir}/scenarioTsp.cpp
    ${dir}/scenarioCpp.cpp
    ${dir}/scenarioVrp.cpp
    ${dir}/scenarioSchedule.cpp)
  # A cpp problem is refused while no handler of its kind is registered (handlerTable.h).
  target_link_libraries(carvantaScenarioSolver PUBLIC carvantaJobs)

  carvanta_test(scenroute_test
    SOURCES
      ${dir}/routingValues_test.cpp
      ${dir}/scenarioTsp_test.cpp
      ${dir}/scenarioCpp_test.cpp
      ${dir}/scenarioVrp_test.cpp
      ${dir}/scenarioSchedule_test.cpp
    DEPS carvantaScenarioSolver
    LABELS carvantaCore)
endfunction()

cmake_language(DEFER CALL carvanta_scenroute)
