# calc_functions_bench: built-in text, number, date and aggregate functions
# evaluated per record against SQLite's built-ins over the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_functions_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_functions_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(calc_functions_bench QXRSRC)
endif()
