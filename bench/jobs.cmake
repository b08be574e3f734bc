# Throughput of no-op jobs and latency of cancel over the real line protocol,
# with the test host program of the job queue (built with the tests).
if(TARGET jobsTestStdio)
  add_executable(jobs_bench ${CMAKE_CURRENT_LIST_DIR}/jobs_bench.cpp)
  target_compile_options(jobs_bench PRIVATE ${CARVANTA_WARNINGS})
  target_link_libraries(jobs_bench PRIVATE carvantaE2eDriver)
  target_compile_definitions(jobs_bench PRIVATE JOBS_TEST_STDIO="$<TARGET_FILE:jobsTestStdio>")
  add_dependencies(jobs_bench jobsTestStdio)
endif()
