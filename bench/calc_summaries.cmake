# calc_summaries_bench: summary fields over the found set, its groups and
# running totals against SQLite's aggregates over the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_summaries_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_summaries_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(calc_summaries_bench QXRSRC)
endif()
