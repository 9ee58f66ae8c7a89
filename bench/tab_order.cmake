# Rebuilding a layout's stored tab order of 1,000 field repetitions (the
# working set in scratch levels, the default order, the store and its
# flush) against SQLite ordering the same rows by position and writing them
# into a table.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(tab_order_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tab_order_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
