# Menus: BinarySearch over a menu's items through its call-backs against
# std::lower_bound over the same names; building and installing a long menu.
if(TARGET QXTOOLS)
  qx_bench(menu_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_bench.cpp LIBS QXTOOLS)
  target_include_directories(menu_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
endif()
