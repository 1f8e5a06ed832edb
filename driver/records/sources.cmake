# Record delivery: the value conversions, record reading, linked lookup and
# the memo exports.
list(APPEND R3_DRIVER_SOURCES
  records/day_number.cpp
  records/value_conversion.cpp
  records/record_reading.cpp
  records/record_exports.cpp
  records/linked_lookup.cpp
  records/memo_fetch.cpp
)
