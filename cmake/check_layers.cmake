# Checks that every #include keeps to the layers, so a wrong include fails
# the build rather than waiting for a review:
#
#   platform/pc/       the emulated PC         may include pc
#   platform/live/     what machines share     may include pc, live
#   platform/script/   the script format       may include pc, live, script
#   platform/<m>/      a machine (sdl,         may include pc, live, script
#                      headless, web)          and its own folder; the browser
#                                              also the headless machine's state
#                                              dumps, which its test page writes
#   game/              may include pc, game
#   screens/           may include pc, game, screens
#   shell/             may include pc, game, screens, shell; main.cpp also
#                      the desktop machine, state_report.* and
#                      damaged_tables.* also the headless one and the
#                      script format
#   platform/web/main.cpp  the browser's entry point: like shell/main.cpp,
#                      above every layer
#
# System headers: SDL and Xlib only in platform/sdl/ (and tests of the
# desktop machine that drive SDL themselves, e.g. a virtual game controller),
# libpng only in platform/live/png_shot.cpp among the layers (the library
# veklija_png of its own, which the page does not compile; tools and tests
# that read or write PNGs link it themselves), emscripten only in platform/web/,
# the Windows API only in the machines, the recording format's files and the
# shared file writers (platform/sdl/, platform/headless/, platform/script/,
# platform/live/).
# tools/ and tests/ sit above every layer; only the system rules apply there.
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file written on success>] -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(top_folders platform game screens shell tools tests)

# The layer a file (path relative to ROOT) belongs to.
function(layer_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^(game|screens|shell|tools|tests)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The layers a file may include.
function(allowed_for path layer out)
  set(pc platform/pc)
  set(shared platform/pc platform/live platform/script)
  if(layer STREQUAL "platform/pc")
    set(allowed ${pc})
  elseif(layer STREQUAL "platform/live")
    set(allowed platform/pc platform/live)
  elseif(layer STREQUAL "platform/script")
    set(allowed ${shared})
  elseif(path STREQUAL "platform/web/main.cpp")
    set(allowed ANY)
  elseif(layer STREQUAL "platform/web")
    set(allowed ${shared} platform/web platform/headless)
  elseif(layer MATCHES "^platform/")
    set(allowed ${shared} ${layer})
  elseif(layer STREQUAL "game")
    set(allowed ${pc} game)
  elseif(layer STREQUAL "screens")
    set(allowed ${pc} game screens)
  elseif(layer STREQUAL "shell")
    set(allowed ${pc} game screens shell)
    if(path STREQUAL "shell/main.cpp")
      list(APPEND allowed platform/sdl)
    elseif(path MATCHES "^shell/(state_report|damaged_tables)\\.(h|cpp)$")
      list(APPEND allowed platform/headless platform/script)
    endif()
  else()
    set(allowed ANY)
  endif()
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# Which folder (or file) may include a system header, or "" when anyone may.
function(system_header_home header path layer out)
  set(home "")
  if(header MATCHES "^(SDL2/)?SDL[_.a-zA-Z0-9]*\\.h$" OR header MATCHES "^X11/")
    if(NOT layer STREQUAL "tests")
      set(home platform/sdl)
    endif()
  elseif(header MATCHES "^(libpng[0-9]*/)?png(conf|libconf)?\\.h$")
    if(NOT layer MATCHES "^(tools|tests)$")
      set(home platform/live/png_shot.cpp)
    endif()
  elseif(header MATCHES "^emscripten")
    set(home platform/web)
  elseif(header MATCHES "^windows\\.h$" AND NOT layer MATCHES "^(tools|tests)$")
    set(home platform/sdl platform/headless platform/script platform/live)
  endif()
  set(${out} "${home}" PARENT_SCOPE)
endfunction()

set(files "")
foreach(folder ${top_folders})
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(faults "")
foreach(file ${files})
  layer_of("${file}" layer)
  allowed_for("${file}" "${layer}" allowed)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(bracket "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(bracket STREQUAL "<")
      system_header_home("${header}" "${file}" "${layer}" home)
      if(home AND NOT layer IN_LIST home AND NOT file IN_LIST home)
        list(JOIN home " or " homes)
        list(APPEND faults "${file}: <${header}> belongs to ${homes} only")
      endif()
      continue()
    endif()
    # A quoted include is found next to the including file first, then from
    # the tree's root.
    cmake_path(APPEND ROOT "${dir}" "${header}" OUTPUT_VARIABLE beside)
    cmake_path(NORMAL_PATH beside)
    if(EXISTS "${beside}")
      cmake_path(RELATIVE_PATH beside BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE target)
    else()
      cmake_path(SET target NORMALIZE "${header}")
    endif()
    if(target MATCHES "^\\.\\./")
      list(APPEND faults "${file}: \"${header}\" reaches outside the tree")
      continue()
    endif()
    if(allowed STREQUAL "ANY")
      continue()
    endif()
    layer_of("${target}" target_layer)
    if(target_layer STREQUAL "")
      continue()  # generated or system headers in quotes
    endif()
    if(NOT target_layer IN_LIST allowed)
      list(APPEND faults "${file}: \"${header}\" is in ${target_layer}, which layer ${layer} may not include")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes across the layers (see cmake/check_layers.cmake):\n  ${text}\n")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
