# Field sort keys through the main program's sort-key calls against the
# engine's LocalSortKey called directly on the same values.
if(TARGET qxpro40_lib)
  qx_bench(fields_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fields_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
endif()
