# Recover of a damaged database file against the sqlite3 shell's .recover on
# a damaged SQLite database of the same rows (run as a child process).
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(recover_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recover_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
