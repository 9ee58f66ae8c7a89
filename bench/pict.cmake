# PICT data drawn by ML_DrawPicture into an off-screen port against
# ImageMagick's own PICT reader converting the same files (spawned).
qx_bench(pict_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pict_bench.cpp LIBS QXTOOLS qxplatform)
target_include_directories(pict_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
