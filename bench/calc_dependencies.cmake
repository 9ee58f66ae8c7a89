# The full rebuild of the field dependency lists against SQLite computing
# the same closures with a recursive CTE.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_dependencies_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_dependencies_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
