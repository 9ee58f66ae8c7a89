# The progress poll's throttled path against clock_gettime(CLOCK_MONOTONIC)
# called as often, and the engine's rebuild of a file with the program's
# progress call-backs against the same rebuild with call-backs that do
# nothing.
if(TARGET qxpro40_lib)
  qx_bench(progress_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/progress_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
  add_dependencies(progress_bench QXRSRC)
endif()
