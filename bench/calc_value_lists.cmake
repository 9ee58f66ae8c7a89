# The items text of a value list of a field's values (the first 1,024
# distinct values of an index, without regard to case) against SQLite's
# SELECT DISTINCT ... ORDER BY ... COLLATE NOCASE LIMIT 1024 over an
# indexed column.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_value_lists_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_value_lists_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
