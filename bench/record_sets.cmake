# Walking all records reading ten fields, and reading one related field per
# record, against SQLite's SELECT and JOIN over the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(record_sets_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_sets_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
