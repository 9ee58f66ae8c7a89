# qx_resources(<target> <script.rc> [INCLUDE_DIRS dir...])
#
# Compiles a resource script with qxrc at build time and adds the generated
# source (the module's resource directory) to the target. The script may
# #include any header the target's own sources can include; the script, the
# headers and the data files it names are tracked through a depfile, so
# editing any of them recompiles the resources.
#
# For a static library the generated source becomes an interface source:
# every program or module that links the library carries the resources
# itself (a static library's object would otherwise be dropped at link time).
function(qx_resources target script)
  cmake_parse_arguments(R "" "" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(script "${script}" ABSOLUTE)
  get_filename_component(name "${script}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/qxrc/${target}_${name}.cpp")
  set(dep "${out}.d")

  set(include_flags "$<$<BOOL:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>>:-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>>")
  set(extra_flags)
  foreach(dir ${R_INCLUDE_DIRS})
    get_filename_component(dir "${dir}" ABSOLUTE)
    list(APPEND extra_flags "-I${dir}")
  endforeach()

  add_custom_command(
    OUTPUT "${out}"
    COMMAND qxrc -o "${out}" -d "${dep}" ${extra_flags} "${include_flags}" "${script}"
    DEPENDS qxrc "${script}"
    DEPFILE "${dep}"
    COMMENT "Compiling resources ${name}.rc for ${target}"
    COMMAND_EXPAND_LISTS
    VERBATIM)

  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    add_custom_target(${target}_resources DEPENDS "${out}")
    add_dependencies(${target} ${target}_resources)
    target_sources(${target} INTERFACE "${out}")
  else()
    target_sources(${target} PRIVATE "${out}")
  endif()
endfunction()
