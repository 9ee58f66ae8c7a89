# The machine's other processes: qxmachine_peer, started by the platform's
# tests and by machine_processes.py, which also reads the machine's locks and
# sockets from outside (lslocks, ss) and the processes' ends (ps).
add_executable(qxmachine_peer ${CMAKE_CURRENT_SOURCE_DIR}/machine/machine_peer.cpp)
target_compile_options(qxmachine_peer PRIVATE ${QX_WARNINGS})
target_link_libraries(qxmachine_peer PRIVATE qxplatform)
target_link_options(qxmachine_peer PRIVATE -no-pie)
target_include_directories(qxmachine_peer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_compile_definitions(qxplatform_tests PRIVATE QX_MACHINE_PEER="$<TARGET_FILE:qxmachine_peer>")
add_dependencies(qxplatform_tests qxmachine_peer)
find_program(QX_MACHINE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME machine_processes
         COMMAND ${QX_MACHINE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/machine/machine_processes.py
                 $<TARGET_FILE:qxmachine_peer> ${CMAKE_BINARY_DIR})
# Started early: one of its checks waits out the 5-second limit.
set_tests_properties(machine_processes PROPERTIES TIMEOUT 300 COST 100)
