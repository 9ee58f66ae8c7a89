# ML_StdFile in the older look opened on a folder of 5,000 files through a
# filter function, until the dialog waits for the user, against Python's
# os.scandir with fnmatch over the same folder and patterns.
if(TARGET QXTOOLS)
  qx_bench(file_dialog_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/file_dialog_bench.cpp
           LIBS QXTOOLS qxplatform)
  target_include_directories(file_dialog_bench PRIVATE ${PROJECT_SOURCE_DIR}/toolbox)
  find_program(QX_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  target_compile_definitions(file_dialog_bench PRIVATE
    QX_FILE_DIALOG_REFERENCE="${QX_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/file_dialog_reference.py")
  add_dependencies(file_dialog_bench QXRSRC)
endif()
