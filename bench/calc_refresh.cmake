# calc_refresh_bench: Relookup over every record (a lookup and 20 stored
# calculations fed by the match field) against SQLite's UPDATE ... FROM.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(calc_refresh_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calc_refresh_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(calc_refresh_bench QXRSRC)
endif()
