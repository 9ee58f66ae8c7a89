# Sounds to RIFF WAVE and back against sox converting the same samples.
if(TARGET QXTOOLS)
  qx_bench(sound_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_bench.cpp LIBS QXTOOLS)
endif()
