# Creating, editing and deleting records through the record layer against
# SQLite's INSERT, UPDATE and DELETE of the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(record_edits_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_edits_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
