# The controls' tests (platform/controls: buttons, statics, edits, lists and
# combo boxes, dialogs and message boxes, the MDI client): a program of their
# own, with its own compiled templates, and the outside geometry check run
# through the system's Python.
file(GLOB QX_CONTROLS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/controls/*_test.cpp)
qx_test(qxcontrols_tests SOURCES ${QX_CONTROLS_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/control_host.cpp
        LIBS qxplatform
        # The randomized layout test runs about a minute under the sanitizers.
        LONG LayoutRepaint)
qx_resources(qxcontrols_tests ${CMAKE_CURRENT_SOURCE_DIR}/controls/dialogs_test.rc)
target_include_directories(qxcontrols_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/controls
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/..)
find_program(QX_DIALOGS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(qxcontrols_tests PRIVATE
  QX_DIALOG_GEOMETRY="${QX_DIALOGS_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/controls/dialog_geometry.py"
  QX_DIALOG_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/controls/dialogs_test.rc"
  QX_DIALOG_HEADER="${CMAKE_CURRENT_SOURCE_DIR}/controls/dialogs_test.h")
