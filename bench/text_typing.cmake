# Typing into the editor one key at a time, against Pango laying out the
# changed paragraph and cairo drawing its changed line.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TEXT_TYPING REQUIRED IMPORTED_TARGET pangocairo)
qx_bench(text_typing_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_typing_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_TEXT_TYPING)
target_include_directories(text_typing_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                     ${PROJECT_SOURCE_DIR}/platform)
# Fontconfig, under Pango, keeps its configuration until the process ends.
if(QX_BUILD_TESTS)
  set_tests_properties(text_typing_bench PROPERTIES
                       ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
endif()
