# Query generation: the query records and state, selection translation, the
# program frame and read-form generators, and the query export.
list(APPEND R3_DRIVER_SOURCES
  query/abap_literal.cpp
  query/cluster_read_form.cpp
  query/link_conditions.cpp
  query/pattern_value.cpp
  query/program_frame.cpp
  query/query_attachments.cpp
  query/program_lines.cpp
  query/query_checks.cpp
  query/query_export.cpp
  query/query_names.cpp
  query/query_refusal.cpp
  query/query_state.cpp
  query/read_forms.cpp
  query/record_placement.cpp
  query/selection_conditions.cpp
)
