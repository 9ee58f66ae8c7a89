# Copying and pasting styled text through the clipboard, against Pango
# writing and reading the same runs as text.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_BENCH_TEXT_CLIPBOARD REQUIRED IMPORTED_TARGET pangocairo)
qx_bench(text_clipboard_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_clipboard_bench.cpp
         LIBS QXTOOLS qxplatform PkgConfig::QX_BENCH_TEXT_CLIPBOARD)
target_include_directories(text_clipboard_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox
                                                        ${PROJECT_SOURCE_DIR}/platform)
# Fontconfig, under Pango, keeps its configuration until the process ends.
if(QX_BUILD_TESTS)
  set_tests_properties(text_clipboard_bench PROPERTIES
                       ENVIRONMENT "QX_BENCH_QUICK=1;ASAN_OPTIONS=detect_leaks=0")
endif()
