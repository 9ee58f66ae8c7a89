# The multimedia I/O checks: the system's Python (its wave and chunk modules)
# and sox.
find_program(QX_WINMM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(QX_SOX sox REQUIRED)
find_program(QX_SOXI soxi REQUIRED)
target_compile_definitions(qxplatform_tests PRIVATE
  QX_RIFF_REFERENCE_SCRIPT="${QX_WINMM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/riff_reference.py"
  QX_SOX="${QX_SOX}" QX_SOXI="${QX_SOXI}")
