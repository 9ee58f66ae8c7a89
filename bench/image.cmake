# JPEG and GIF data turned into PICT against the libraries' own decoding of
# the same files: libjpeg-turbo to RGB rows, giflib's DGifSlurp.
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
qx_bench(image_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_bench.cpp
         LIBS QXTOOLS qxplatform JPEG::JPEG GIF::GIF)
