# Database engine: loading, reading, scanning and deleting records against
# SQLite (a table with an integer key and ten columns, and a key/value table
# WITHOUT ROWID) on the same machine in the same run.
find_package(SQLite3)
if(TARGET QXENGINE AND TARGET QXTOOLS AND SQLite3_FOUND)
  qx_bench(engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp
           LIBS QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
