# The menu state and the dispatcher: a full AdjustMenus with menus 2 to 29
# loaded and a document window in Browse mode, and DoMenuCommand of a
# command that does nothing; and a full update with every rule at work (50
# open files, a text field edited, an OLE object with five verbs). No
# outside library keeps a menu state: the targets are absolute (a full
# update under 0.2 ms, with every rule under 0.3 ms, a dispatch under 20 us).
if(TARGET qxpro40_lib)
  qx_bench(menu_state_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_state_bench.cpp
           LIBS qxpro40_lib QXENGINE QXTOOLS qxplatform)
  add_dependencies(menu_state_bench QXRSRC)
endif()
