# The drag manager's flavors through the least QXOLE's data object: a 16 MB
# picture and 16 MB of text offered and fetched, against one memcpy of the
# same bytes.
qx_bench(drag_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/drag_bench.cpp LIBS QXTOOLS qxplatform)
add_dependencies(drag_bench QXOLE)
