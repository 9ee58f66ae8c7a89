# Text conversions: the engine's number, date and time parsing and formatting
# against strtod/snprintf and strptime/strftime.
if(TARGET QXENGINE)
  qx_bench(intl_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/intl_bench.cpp LIBS QXENGINE qxplatform)
endif()
