# The list view's thumb: jumps to random bar positions over a large file,
# each to its first drawn rows, against SQLite paging with LIMIT and OFFSET.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(record_display_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_display_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
