list(APPEND R3_DRIVER_SOURCES
  frame/driver_heap.cpp
)
