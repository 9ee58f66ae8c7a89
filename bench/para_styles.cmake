# Paragraph scraps swapped to stored order and back, against glibc's
# endian.h conversions of the same fields; tab stops added and removed.
qx_bench(para_styles_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/para_styles_bench.cpp
         LIBS QXTOOLS qxplatform)
target_include_directories(para_styles_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
