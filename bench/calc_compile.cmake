# Formulas compiled and rendered back against SQLite preparing the same
# expressions.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_compile_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_compile_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(calc_compile_bench QXRSRC)
endif()
