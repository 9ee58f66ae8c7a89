# Record reads through guest slots over the loopback networking module
# against the same reads through local slots.
if(TARGET qxpro40_lib AND TARGET qxloopback)
  qx_bench(sharing_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sharing_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
  add_dependencies(sharing_bench qxloopback)
endif()
