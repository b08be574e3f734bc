# The problem handlers of the solver processes and the scenario solver of the host.
set(_solver_dir ${CMAKE_CURRENT_LIST_DIR})

# Handlers between request items and the models (registered by registerProblemHandlers).
carvanta_library(carvantaHandlers
  SOURCES
    ${_solver_dir}/problemHandler.cpp
    ${_solver_dir}/tspHandler.cpp
    ${_solver_dir}/tppHandler.cpp
    ${_solver_dir}/routingHandlers.cpp
    ${_solver_dir}/handlers.cpp
  DEPS base carvantaCoreException carvantaJobs carvantaMatrix pyCarvanta)

# ScenarioSolver: a problem of a scenario as a request item, and its solution document.
carvanta_library(carvantaScenarioSolver
  SOURCES
    ${_solver_dir}/scenario.cpp
    ${_solver_dir}/scenarioRoles.cpp
    ${_solver_dir}/scenarioMatrices.cpp
    ${_solver_dir}/scenarioNetworks.cpp
    ${_solver_dir}/scenarioKinds.cpp
    ${_solver_dir}/scenarioBackend.cpp
    # the routing problems (tsp, cpp, vrp, pdp): preparations and results mappers
    ${_solver_dir}/routingValues.cpp
    ${_solver_dir}/scenarioTsp.cpp
    ${_solver_dir}/scenarioCpp.cpp
    ${_solver_dir}/scenarioVrp.cpp
    ${_solver_dir}/scenarioSchedule.cpp
  # carvantaJobs: a cpp problem is refused while no handler of its kind is registered.
  DEPS base carvantaCoreException carvantaItems carvantaScenario carvantaNetwork carvantaMatrix carvantaJobs)

carvanta_test(carvantaHandlers_test
  SOURCES
    ${_solver_dir}/problemHandler_test.cpp
    ${_solver_dir}/tspHandler_test.cpp
    ${_solver_dir}/tppHandler_test.cpp
    ${_solver_dir}/routingHandlers_test.cpp
  DEPS carvantaHandlers carvantaItems
  LABELS carvantaCore)

carvanta_test(carvantaScenarioSolver_test
  SOURCES
    ${_solver_dir}/scenario_test.cpp
    ${_solver_dir}/scenarioRoles_test.cpp
    ${_solver_dir}/scenarioMatrices_test.cpp
    ${_solver_dir}/scenarioNetworks_test.cpp
    ${_solver_dir}/scenarioBackend_test.cpp
  DEPS carvantaScenarioSolver
  LABELS carvantaCore)

carvanta_test(scenroute_test
  SOURCES
    ${_solver_dir}/routingValues_test.cpp
    ${_solver_dir}/scenarioTsp_test.cpp
    ${_solver_dir}/scenarioCpp_test.cpp
    ${_solver_dir}/scenarioVrp_test.cpp
    ${_solver_dir}/scenarioSchedule_test.cpp
  DEPS carvantaScenarioSolver
  LABELS carvantaCore)
