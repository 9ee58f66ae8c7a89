# A 4 MB bitmap pasted into a container (the clipboard's flavours gathered,
# the compatible PICT made, the value stored in the file) against SQLite
# storing the same bytes as a BLOB in one transaction.
find_package(SQLite3)
if(TARGET qxpro40_lib AND SQLite3_FOUND)
  qx_bench(clipboard_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clipboard_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
endif()
