# Typing values into a form of text fields through the record area's keys
# (a new record every five fields, Tab storing each value) against SQLite
# inserting the same rows, one transaction per record.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(field_typing_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/field_typing_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
