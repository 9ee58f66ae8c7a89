# The open-file slots of the main program against the bare engine and SQLite
# on the engine benchmark's workload.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(slots_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/slots_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
