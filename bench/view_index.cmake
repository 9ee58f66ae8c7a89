# Filling the View Index list of a Text field (words and whole values)
# against SQLite's SELECT DISTINCT over indexed columns of the same values.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(view_index_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/view_index_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
