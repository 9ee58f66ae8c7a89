# Define Fields changing a Text field to Number over every record against
# SQLite's UPDATE of the same column.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(field_conversion_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/field_conversion_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
