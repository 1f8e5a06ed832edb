# The export table: r3driver.def is the one list of export names, ordinals
# and argument sizes. Read when the build is configured; from it come
# R3_DRIVER_EXPORTS (the names, for shared.cmake) and the generated header
# export_table.h (include folder of r3driver_interface): the X-macro
# R3_EXPORT_TABLE(X) with X(name, ordinal, argument slots) per export, and
# R3_ARG_BYTES_<name>, the suffix of each export's stdcall symbol.
set(R3_DRIVER_DEF ${CMAKE_CURRENT_SOURCE_DIR}/r3driver.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${R3_DRIVER_DEF})
set(R3_GENERATED_INCLUDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)

file(STRINGS ${R3_DRIVER_DEF} r3_def_lines REGEX "^  [A-Za-z]")
set(R3_DRIVER_EXPORTS)
set(r3_table_rows "")
set(r3_byte_defines "")
foreach(line IN LISTS r3_def_lines)
  if(NOT line MATCHES "^  ([A-Za-z0-9_]+) *= *([A-Za-z0-9_]+)@([0-9]+) +@([0-9]+) *$")
    message(FATAL_ERROR "r3driver.def: cannot read the line \"${line}\"")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(body ${CMAKE_MATCH_2})
  set(bytes ${CMAKE_MATCH_3})
  set(ordinal ${CMAKE_MATCH_4})
  if(NOT name STREQUAL body)
    message(FATAL_ERROR "r3driver.def: ${name} maps to the body of ${body}; shared bodies are aliases in the code")
  endif()
  math(EXPR slots "${bytes} / 4")
  list(APPEND R3_DRIVER_EXPORTS ${name})
  string(APPEND r3_table_rows "  X(${name}, ${ordinal}, ${slots}) \\\n")
  string(APPEND r3_byte_defines "#define R3_ARG_BYTES_${name} ${bytes}\n")
endforeach()
list(LENGTH R3_DRIVER_EXPORTS r3_export_count)
if(NOT r3_export_count EQUAL 52)
  message(FATAL_ERROR "r3driver.def lists ${r3_export_count} exports, not 52")
endif()

file(WRITE ${R3_GENERATED_INCLUDE_DIR}/export_table.h.in
  "// The export table of driver/r3driver.def, made from it when the build is\n"
  "// configured (driver/export_table.cmake): edit the .def file, not this one.\n"
  "#pragma once\n\n"
  "// X(name, ordinal, argument slots) for every export, in the order of the\n"
  "// .def file.\n"
  "#define R3_EXPORT_TABLE(X) \\\n${r3_table_rows}\n"
  "// 4 x the argument slots of each export: the suffix of its stdcall symbol.\n"
  "${r3_byte_defines}")
configure_file(${R3_GENERATED_INCLUDE_DIR}/export_table.h.in ${R3_GENERATED_INCLUDE_DIR}/export_table.h COPYONLY)
