# Dialog and control tests: a program of their own, with its own compiled
# templates, and the outside geometry check run through the system's Python.
file(GLOB QX_DIALOG_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*_test.cpp)
qx_test(qxdialog_tests SOURCES ${QX_DIALOG_TEST_SOURCES} LIBS qxplatform)
qx_resources(qxdialog_tests ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialogs_test.rc)
target_include_directories(qxdialog_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dialogs)
find_program(QX_DIALOGS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(qxdialog_tests PRIVATE
  QX_DIALOG_GEOMETRY="${QX_DIALOGS_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialog_geometry.py"
  QX_DIALOG_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialogs_test.rc"
  QX_DIALOG_HEADER="${CMAKE_CURRENT_SOURCE_DIR}/dialogs/dialogs_test.h")
