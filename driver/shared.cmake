# The driver as the library the report engine loads: r3driver.dll for
# Windows, libr3driver.so natively. It holds the whole core and exports
# exactly the 52 functions of r3driver.def, the one list of export names
# and ordinals (read by export_table.cmake); the native version script is
# derived from it.

if(R3_WINDOWS_BUILD)
  add_library(r3driver SHARED ${R3_DRIVER_DEF} resources/r3driver.rc)
  # The version block shows the project's version (CMakeLists.txt).
  set_source_files_properties(resources/r3driver.rc PROPERTIES COMPILE_DEFINITIONS
    "${R3_VERSION_DEFINITIONS}")
  # r3driver.dll, not libr3driver.dll; it needs nothing beyond Windows' own
  # DLLs and librfc32.dll, so the compiler's runtime is linked in.
  set_target_properties(r3driver PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  target_link_options(r3driver PRIVATE -static-libgcc -static-libstdc++ -static)
else()
  list(JOIN R3_DRIVER_EXPORTS ";\n    " r3_global_names)
  set(R3_VERSION_SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/r3driver.map)
  file(WRITE ${R3_VERSION_SCRIPT}.in
    "/* Generated from r3driver.def: only the 52 exports leave the library. */\n"
    "{\n  global:\n    ${r3_global_names};\n  local:\n    *;\n};\n")
  configure_file(${R3_VERSION_SCRIPT}.in ${R3_VERSION_SCRIPT} COPYONLY)
  add_library(r3driver SHARED ${R3_VERSION_SCRIPT})
  target_link_options(r3driver PRIVATE -Wl,--version-script=${R3_VERSION_SCRIPT})
  set_property(TARGET r3driver APPEND PROPERTY LINK_DEPENDS ${R3_VERSION_SCRIPT})
endif()

set_target_properties(r3driver PROPERTIES LINKER_LANGUAGE CXX OUTPUT_NAME r3driver)
target_link_libraries(r3driver PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,r3driver_core>")
