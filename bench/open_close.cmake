# Opening and closing a large database file as a hidden document, and the
# open after a crash (the consistency check), against SQLite opening the
# same rows, writing one row in a transaction and closing, and its
# PRAGMA quick_check.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(open_close_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/open_close_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
