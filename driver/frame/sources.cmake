list(APPEND R3_DRIVER_SOURCES
  frame/copy_cut.cpp
  frame/driver_heap.cpp
  frame/export_table_check.cpp
  frame/process_state.cpp
  frame/fixed_answers.cpp
  frame/presentation.cpp
  frame/presentation_exports.cpp
)
