# Calls through the TCP/IP networking module between two processes against
# the same round trips over a plain TLS 1.3 connection written with OpenSSL.
if(TARGET qxpro40_lib AND TARGET qxtcpip)
  find_package(OpenSSL REQUIRED)
  qx_bench(tcp_module_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tcp_module_bench.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/tls_reference.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform OpenSSL::SSL OpenSSL::Crypto)
  add_dependencies(tcp_module_bench qxtcpip QXRSRC)
endif()
