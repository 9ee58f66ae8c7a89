# A guest's reads and edits checked by the host for a limited link (its
# groups deny half the fields) against a link with the whole file, on the
# same hosted file over the loopback networking module, in one run.
if(TARGET qxpro40_lib AND TARGET qxloopback)
  qx_bench(host_checks_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host_checks_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
  add_dependencies(host_checks_bench qxloopback)
endif()
