# Field summaries and sort keys through the main program's calls against the
# engine's FD_GetFieldDefinition and LocalSortKey called directly on the same
# input.
if(TARGET qxpro40_lib)
  qx_bench(fields_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fields_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
endif()
