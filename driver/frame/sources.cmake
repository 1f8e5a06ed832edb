list(APPEND R3_DRIVER_SOURCES
  frame/driver_heap.cpp
  frame/process_state.cpp
  frame/fixed_answers.cpp
  frame/presentation.cpp
  frame/presentation_exports.cpp
  connection/connection_registry.cpp
)
