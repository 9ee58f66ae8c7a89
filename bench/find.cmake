# Field indexes and finds: the engine's index build and finds against SQLite
# (FTS5 for words and phrases, an indexed column for number ranges).
find_package(SQLite3)
if(TARGET QXENGINE AND SQLite3_FOUND)
  qx_bench(find_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/find_bench.cpp
           LIBS QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
