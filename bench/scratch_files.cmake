# The scratch database every open file makes and every close deletes, against
# SQLite making and removing a database of one table.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(scratch_files_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scratch_files_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
