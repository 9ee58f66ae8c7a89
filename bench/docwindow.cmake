# A document window's record state set up and released on a large file
# (the list of all records counted, the found set and sorted order
# dropped), against SQLite making and dropping a temporary table of
# the same rows' ids.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(docwindow_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/docwindow_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
