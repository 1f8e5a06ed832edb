# Query generation: selection translation, the program frame and read-form
# generators, the checks a query passes, the query export and the record
# count of its output.
list(APPEND R3_DRIVER_SOURCES
  query/abap_literal.cpp
  query/cluster_read_form.cpp
  query/link_conditions.cpp
  query/output_count.cpp
  query/pattern_value.cpp
  query/program_frame.cpp
  query/query_checks.cpp
  query/query_export.cpp
  query/query_names.cpp
  query/query_view.cpp
  query/read_forms.cpp
  query/selection_conditions.cpp
)
