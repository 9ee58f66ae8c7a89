# Find requests of a document (RunFindRequests) against SQLite: a word, a
# number range, two criteria, two requests and an omit request over the same
# records, FTS5 and an indexed column on the SQLite side.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(finds_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/finds_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
