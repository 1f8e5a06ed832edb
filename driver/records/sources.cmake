# Record delivery: row sets, columns and value slots.
list(APPEND R3_DRIVER_SOURCES
  records/column.cpp
  records/row_buffer.cpp
  records/memo_store.cpp
  records/row_set.cpp
)
