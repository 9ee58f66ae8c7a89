# Opening the pop-up list of a field whose value list holds 5,000 items of
# a field's index (read, counted, rows filled, placed and drawn) against
# SQLite's SELECT DISTINCT ... ORDER BY over the same values.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(value_list_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/value_list_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
