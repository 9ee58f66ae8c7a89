# A 4,000 x 3,000 JPEG imported into a container (the file read, its
# compatible picture decoded, the value stored in the file) against
# libjpeg-turbo's djpeg decoding the same file to a PPM (the file set up
# as the other container benchmarks set theirs up, through SQLite's writer).
find_program(QX_DJPEG djpeg)
find_program(QX_CONVERT convert)
find_package(SQLite3)
if(TARGET qxpro40_lib AND QX_DJPEG AND QX_CONVERT AND SQLite3_FOUND)
  qx_bench(picture_import_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/picture_import_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform SQLite::SQLite3)
  target_compile_definitions(picture_import_bench PRIVATE QX_DJPEG="${QX_DJPEG}"
                             QX_CONVERT="${QX_CONVERT}")
endif()
