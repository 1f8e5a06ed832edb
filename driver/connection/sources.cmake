# Logon, log-off, option text, connection registry, RFC link, logon dialog,
# connect information.
list(APPEND R3_DRIVER_SOURCES
  connection/connect_info.cpp
  connection/connection_registry.cpp
  connection/logon.cpp
  connection/logon_dialog.cpp
  connection/logon_exports.cpp
  connection/logon_parameters.cpp
  connection/option_text.cpp
  connection/rfc_connection.cpp
  connection/rfc_error.cpp
  connection/sap_connection.cpp
  connection/secret.cpp
)
