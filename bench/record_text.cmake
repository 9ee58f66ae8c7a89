# Copy Records as Text of every record against SQLite producing the same
# tab and CR text through sqlite3_exec over the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(record_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_text_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
