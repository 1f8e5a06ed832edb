# The program runner, the output reader, and the source lines of generated
# programs with the refusal of a program that cannot be written.
list(APPEND R3_DRIVER_SOURCES
  remote/program_lines.cpp
  remote/program_output_reader.cpp
  remote/program_runner.cpp
  remote/query_refusal.cpp
  remote/source_lines.cpp
  remote/trim_blanks.cpp
)
