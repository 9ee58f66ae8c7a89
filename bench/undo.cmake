# Undoing and redoing a container value of 1 MB (the snapshot swap with its
# use counts) against SQLite updating the same BLOB inside a savepoint and
# rolling back to it.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(undo_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/undo_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
