# The resource tests read a script compiled into the test program itself and
# the resource library QXRSRC loaded beside it.
qx_resources(qxplatform_tests ${CMAKE_CURRENT_SOURCE_DIR}/resources_test.rc)
if(TARGET QXRSRC OR EXISTS ${CMAKE_SOURCE_DIR}/helpers/resources/CMakeLists.txt)
  add_dependencies(qxplatform_tests QXRSRC)
endif()
