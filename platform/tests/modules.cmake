# Test modules: shared objects with Windows names in the program folder, for
# the module tests. QXLINKED.DLL (with QXLBASE.DLL) is linked by the test
# program itself; qxt_refusing_host is a program whose linked library refuses.
set(QXT_MODULES ${CMAKE_CURRENT_SOURCE_DIR}/modules)

function(qxt_module target file source)
  qx_module(${target} FILENAME ${file} SOURCES ${QXT_MODULES}/${source})
  target_link_libraries(${target} PRIVATE qxplatform ${ARGN})
endfunction()

qxt_module(qxt_dep QXTDEP.DLL dep_module.cpp)
qxt_module(qxt_test QXTEST.DLL test_module.cpp qxt_dep)
qxt_module(qxt_refuse QXREFUSE.DLL refusing_module.cpp qxt_dep)
qxt_module(qxt_plain QXTPLAIN.QXX plain_module.cpp)
qxt_module(qxt_link_base QXLBASE.DLL link_base_module.cpp)
qxt_module(qxt_linked QXLINKED.DLL linked_module.cpp qxt_link_base)

add_executable(qxt_refusing_host ${QXT_MODULES}/refusing_host.cpp)
target_compile_options(qxt_refusing_host PRIVATE ${QX_WARNINGS})
target_link_libraries(qxt_refusing_host PRIVATE qxplatform qxt_refuse)

target_link_libraries(qxplatform_tests PRIVATE qxt_linked qxt_link_base)
add_dependencies(qxplatform_tests qxt_test qxt_refuse qxt_plain qxt_refusing_host)
