# Warnings are errors everywhere in the project's own code.
function(r3_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2
    -Wimplicit-fallthrough)
  # GCC 12 reports std::string concatenation at -O3 as overlapping memcpy
  # (a known false positive of -Wrestrict in that release, inside the
  # standard library's own headers); that one check is off there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
