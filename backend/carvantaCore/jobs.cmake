# Jobs, solver slots and solver processes (the job manager, its slots, the pipe,
# the solver process's job loop and the table of handlers).
carvanta_library(carvantaJobs
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/handlerTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/orphans.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workerSlot.cpp
  DEPS base carvantaCoreException carvantaItems carvantaCore Threads::Threads)
# The facade and the solver-process entry (workerEntry.cpp) of carvantaCore use
# this library, which in turn uses the start trace and error reports there.
target_link_libraries(carvantaCore PUBLIC carvantaJobs)

# Handler kinds that only test programs register (never linked into carvantaStdio).
carvanta_library(carvantaJobsTestHandlers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/testHandlers.cpp
  DEPS carvantaJobs carvantaCore)

# Both test programs can act as a solver process of their own slots (jobsTestMain.cpp).
carvanta_test(jobs_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobsTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handlerTable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/orphans_test.cpp
  DEPS carvantaJobsTestHandlers
  LABELS carvantaCore)

carvanta_test(jobsConcurrency_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobsTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pipe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workerSlot_test.cpp
  DEPS carvantaJobsTestHandlers
  LABELS carvantaCore concurrency)

# End-to-end tests of the job queue over the real line protocol: a host program
# with the test handler kinds, driven by the end-to-end driver of tests/e2e.
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/e2e/CMakeLists.txt)
  add_executable(jobsTestStdio ${PROJECT_SOURCE_DIR}/tests/e2e/jobsTestStdio.cpp)
  target_compile_options(jobsTestStdio PRIVATE ${CARVANTA_WARNINGS})
  target_link_libraries(jobsTestStdio PRIVATE carvantaJobsTestHandlers carvantaCore)
  set_target_properties(jobsTestStdio PROPERTIES ENABLE_EXPORTS ON)

  carvanta_test(jobs_e2e_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/jobs_e2e_test.cpp
    DEPS carvantaE2eDriver
    LABELS e2e concurrency)
  target_compile_definitions(jobs_e2e_test PRIVATE JOBS_TEST_STDIO="$<TARGET_FILE:jobsTestStdio>")
  add_dependencies(jobs_e2e_test jobsTestStdio)
endif()
