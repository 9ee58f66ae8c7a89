# calc_evaluate_bench: formulas evaluated per record through the evaluator
# (values read from the records) against SQLite's SELECT over typed columns.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_evaluate_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_evaluate_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(calc_evaluate_bench QXRSRC)
endif()
