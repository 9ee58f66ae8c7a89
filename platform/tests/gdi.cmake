# The drawing tests' outside references: pixman (regions) and a Python
# script using PIL (DIBs) and exact arithmetic (MulDiv, LPtoDP).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(qxplatform_tests PRIVATE PkgConfig::PIXMAN)
# The system's Python, which has Debian's python3-pil (a python3 earlier on
# the PATH may not).
find_program(QX_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(qxplatform_tests PRIVATE
  QX_GDI_REFERENCE_SCRIPT="${QX_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gdi_reference.py")
# The metafile checks: a WMF reader in Python, and libwmf's wmf2gd and wmf2svg.
target_compile_definitions(qxplatform_tests PRIVATE
  QX_WMF_READER_SCRIPT="${QX_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/wmf_reader.py")
