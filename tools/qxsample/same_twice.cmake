# Runs qxsample into OUT/a and OUT/b and fails unless every file it wrote
# is the same in both. Arguments: -DQXSAMPLE=<the tool> -DOUT=<a folder>.
# The two runs go side by side (each has a C: drive of its own).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND sh -c [["$0" "$1/a" & a=$!; "$0" "$1/b"; b=$?; wait $a && exit $b]]
                        ${QXSAMPLE} ${OUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qxsample ${OUT}/a and ${OUT}/b: ${result}")
endif()
file(GLOB written RELATIVE ${OUT}/a ${OUT}/a/*)
list(LENGTH written count)
if(count LESS 7)
  message(FATAL_ERROR "qxsample wrote ${count} files: ${written}")
endif()
foreach(name ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/a/${name} ${OUT}/b/${name}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
