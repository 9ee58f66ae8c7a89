# Memory manager: handle cycles against malloc/realloc/free.
if(TARGET QXTOOLS)
  qx_bench(memory_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/memory_bench.cpp LIBS QXTOOLS)
endif()
