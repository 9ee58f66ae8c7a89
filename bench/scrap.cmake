# The scrap's renderings: Macintosh text as CF_TEXT against glibc's iconv and
# a line-end pass, and a 24-bit bitmap written as PICT against ImageMagick
# writing the same pixels as PICT (spawned).
qx_bench(scrap_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scrap_bench.cpp LIBS QXTOOLS qxplatform)
target_include_directories(scrap_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
