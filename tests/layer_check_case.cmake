# One case of the include check: a tree holding a single file with a single
# include, checked by cmake/check_layers.cmake, which must refuse or allow it.
#
#   cmake -DCHECKER=<check_layers.cmake> -DWORK=<empty folder> -DFILE=game/x.cpp
#         -DINCLUDE=<SDL.h>|game/state.h -DEXPECT=refused|allowed -P layer_check_case.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
if(INCLUDE MATCHES "^<")
  set(line "#include ${INCLUDE}")
else()
  set(line "#include \"${INCLUDE}\"")
endif()
file(WRITE "${WORK}/${FILE}" "${line}\n")
# The header included: beside the file for a path starting with "../",
# else from the tree's root.
if(INCLUDE MATCHES "^\\.\\./")
  get_filename_component(dir "${FILE}" DIRECTORY)
  cmake_path(SET header NORMALIZE "${WORK}/${dir}/${INCLUDE}")
  file(WRITE "${header}" "#pragma once\n")
elseif(NOT INCLUDE MATCHES "^<")
  file(WRITE "${WORK}/${INCLUDE}" "#pragma once\n")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CHECKER}"
                RESULT_VARIABLE result ERROR_VARIABLE complaint)
if(EXPECT STREQUAL "refused")
  # The complaint names the file and what it included.
  string(REPLACE "#include " "" included "${line}")
  string(FIND "${complaint}" "${FILE}: ${included}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "${FILE} with ${line} was not refused by name (exit ${result}):\n${complaint}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "${FILE} with ${line} was refused:\n${complaint}")
endif()
