# Sorting all records on one and on two fields against SQLite's ORDER BY
# over the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(sorts_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sorts_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
