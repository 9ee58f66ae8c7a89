# The font tests' outside references: fontTools and PIL through the system's
# Python (Debian's python3-fonttools and python3-pil).
find_program(QX_FONTS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(qxplatform_tests PRIVATE
  QX_FONTS_REFERENCE_SCRIPT="${QX_FONTS_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/fonts_reference.py")
