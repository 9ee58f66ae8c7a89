# Level copies over the loopback networking module (packed downloads and
# uploads) against a local level copy and SQLite's INSERT INTO ... SELECT of
# the same rows.
find_package(SQLite3)
if(TARGET qxpro40_lib AND TARGET qxloopback AND SQLite3_FOUND)
  qx_bench(transfer_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/transfer_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  add_dependencies(transfer_bench qxloopback)
endif()
