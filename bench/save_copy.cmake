# Save a Copy's compressed and byte copies of a file of records, against
# SQLite's VACUUM INTO of a database of the same rows and cp of the file.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(save_copy_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_copy_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
