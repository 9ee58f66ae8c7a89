# Pictures stored as named objects with sharing of identical data, then read
# back, against SQLite keeping the same BLOBs under a unique index on a hash.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(named_objects_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/named_objects_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
