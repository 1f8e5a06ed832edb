# The program runner and the output reader.
list(APPEND R3_DRIVER_SOURCES
  remote/program_output_reader.cpp
  remote/program_runner.cpp
  remote/source_lines.cpp
  remote/trim_blanks.cpp
)
