# Our Windows Sockets calls against the host's POSIX sockets: round trips of
# 64 bytes and a 100 MB transfer between two threads over 127.0.0.1.
qx_bench(sockets_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sockets_bench.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/sockets_winsock.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sockets_posix.cpp
         LIBS qxplatform)
