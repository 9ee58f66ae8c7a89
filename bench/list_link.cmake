# A list linked to a level of a million keys (rows reached by stepping from
# the row read last) against SQLite's LIMIT and OFFSET on an indexed column.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(list_link_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/list_link_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
