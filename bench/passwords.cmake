# One match of a hashed password record against the reference libargon2
# hashing the same input with the same costs; and the open of a file of 20
# passwords whose last one is typed.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(QX_ARGON2 IMPORTED_TARGET libargon2)
endif()
if(TARGET qxpro40_lib AND QX_ARGON2_FOUND)
  qx_bench(passwords_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/passwords_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform PkgConfig::QX_ARGON2)
endif()
