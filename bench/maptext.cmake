# International text: MapText against glibc's iconv over the same text.
if(TARGET QXTOOLS)
  qx_bench(maptext_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/maptext_bench.cpp LIBS QXTOOLS)
endif()
