# A file hosted by a peer process and used by this one as a guest over
# TCPIP.NET, against the same calls on local slots and against PostgreSQL
# over TLS on 127.0.0.1 (when its client library and server programs are
# there), in one run. The peer host spins between its steps; with
# QX_SHARING_HOST=eager it sleeps until a request wakes it, as the program
# does in its message loop (on a busy machine either can be the faster).
if(TARGET qxpro40_lib AND TARGET qxtcpip AND TARGET qxt_tcp_peer)
  qx_bench(sharing_tcp_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sharing_tcp_bench.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/pg_reference.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
  target_include_directories(sharing_tcp_bench PRIVATE ${CMAKE_SOURCE_DIR}/app/testing)
  target_compile_definitions(sharing_tcp_bench PRIVATE
    QX_TCP_PEER="$<TARGET_FILE:qxt_tcp_peer>")
  add_dependencies(sharing_tcp_bench qxtcpip QXRSRC qxt_tcp_peer)
  find_package(PostgreSQL QUIET)
  if(PostgreSQL_FOUND)
    target_compile_definitions(sharing_tcp_bench PRIVATE QX_HAVE_LIBPQ)
    target_link_libraries(sharing_tcp_bench PRIVATE PostgreSQL::PostgreSQL)
  endif()
  if(QX_BUILD_TESTS)
    set_tests_properties(sharing_tcp_bench PROPERTIES TIMEOUT 120)
  endif()
endif()
