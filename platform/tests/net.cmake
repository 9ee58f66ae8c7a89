# The sockets' outside peers: Python's own socket module (socket_peer.py)
# through the system's Python, and ss, which lists the machine's listeners.
find_program(QX_NET_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(QX_SS ss PATHS /usr/bin /bin /usr/sbin /sbin REQUIRED)
target_compile_definitions(qxplatform_tests PRIVATE
  QX_SOCKET_PEER="${QX_NET_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/socket_peer.py"
  QX_SS="${QX_SS}")
