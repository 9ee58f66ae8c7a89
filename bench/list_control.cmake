# The list control's row storage (one block with an offset table) against
# std::vector<std::string> doing the same work in the same run.
if(TARGET qxpro40_lib)
  qx_bench(list_control_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/list_control_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
endif()
