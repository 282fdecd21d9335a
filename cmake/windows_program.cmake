# The Windows programs (included from CMakeLists.txt when WIN32): veklija.exe
# is a GUI program with its icon, version information and manifest as
# resources; veklija-headless.exe a console one with the same manifest.
# Both link the C++ and C runtimes, winpthread and SDL in whole, so they need
# no DLL that Windows lacks.

enable_language(RC)
set(VEKLIJA_ICO "${CMAKE_BINARY_DIR}/icons/veklija.ico")
add_custom_command(
  OUTPUT "${VEKLIJA_ICO}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons"
  COMMAND make_icon ico "${VEKLIJA_ICO}"
  COMMENT "Drawing the Windows icon")

math(EXPR VEKLIJA_VERSION_PATCH_OR_0 "0${PROJECT_VERSION_PATCH}")
set(VEKLIJA_MANIFEST "${CMAKE_SOURCE_DIR}/data/windows/veklija.manifest")
foreach(program veklija veklija-headless)
  if(program STREQUAL "veklija")
    set(VEKLIJA_RC_ICON "1 ICON \"${VEKLIJA_ICO}\"")
    set(VEKLIJA_RC_DESCRIPTION "Veklija")
  else()
    set(VEKLIJA_RC_ICON "")
    set(VEKLIJA_RC_DESCRIPTION "Veklija scripted-session runner")
  endif()
  set(VEKLIJA_RC_FILE "${program}.exe")
  configure_file("${CMAKE_SOURCE_DIR}/data/windows/program.rc.in" "${CMAKE_BINARY_DIR}/${program}.rc" @ONLY)
  target_sources(${program} PRIVATE "${CMAKE_BINARY_DIR}/${program}.rc")
  set_source_files_properties("${CMAKE_BINARY_DIR}/${program}.rc" PROPERTIES
    OBJECT_DEPENDS "${VEKLIJA_MANIFEST};${VEKLIJA_ICO}")
  target_link_options(${program} PRIVATE -static -static-libgcc -static-libstdc++)
endforeach()
set_target_properties(veklija PROPERTIES WIN32_EXECUTABLE ON)
