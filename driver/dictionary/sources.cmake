# Dictionary browsing: the list programs and table-list exports with dialogs
# 101 and 102, the field-list programs, open and close, and the data-file
# information exports.
list(APPEND R3_DRIVER_SOURCES
  dictionary/cluster_field_list.cpp
  dictionary/cluster_name_list.cpp
  dictionary/data_file_exports.cpp
  dictionary/data_file_info.cpp
  dictionary/data_file_open.cpp
  dictionary/dictionary_name.cpp
  dictionary/field_list_reading.cpp
  dictionary/list_extent.cpp
  dictionary/name_entry_reading.cpp
  dictionary/program_text.cpp
  dictionary/table_field_list.cpp
  dictionary/table_list.cpp
  dictionary/table_list_exports.cpp
  dictionary/table_list_settings.cpp
  dictionary/table_name_list.cpp
  dictionary/table_selection_dialog.cpp
  dictionary/table_type_dialog.cpp
)
