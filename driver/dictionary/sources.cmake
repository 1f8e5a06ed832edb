# Dictionary browsing: data-file records and the type mapping, the list
# programs and table-list exports, the field-list programs, open and close,
# and the data-file information exports.
list(APPEND R3_DRIVER_SOURCES
  dictionary/sap_type_mapping.cpp
)
