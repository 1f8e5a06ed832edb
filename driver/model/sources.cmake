# The data model of an opened data file and of a query: field descriptions,
# the column entries of the type mapping, row sets with their columns, value
# slots and the row fetch, record layouts, the query state, memo stores and
# the data-file handle.
list(APPEND R3_DRIVER_SOURCES
  model/column.cpp
  model/data_file_handle.cpp
  model/memo_store.cpp
  model/query_state.cpp
  model/record_placement.cpp
  model/row_buffer.cpp
  model/row_fetch.cpp
  model/row_set.cpp
  model/sap_type_mapping.cpp
)
