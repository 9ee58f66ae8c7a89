# Playing a recorded metafile against making the same drawing calls directly.
qx_bench(metafile_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/metafile_bench.cpp LIBS qxplatform)
