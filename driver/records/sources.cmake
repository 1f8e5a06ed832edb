# Record delivery: row sets, columns and value slots, the row fetch and the
# value conversions, record reading, linked lookup, memo stores.
list(APPEND R3_DRIVER_SOURCES
  records/column.cpp
  records/row_buffer.cpp
  records/memo_store.cpp
  records/row_set.cpp
  records/row_fetch.cpp
  records/day_number.cpp
  records/value_conversion.cpp
  records/record_reading.cpp
  records/record_exports.cpp
  records/linked_lookup.cpp
  records/output_count.cpp
  records/memo_fetch.cpp
)
