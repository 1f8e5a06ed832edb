// Ids of the driver's resources: dialogs, their controls and the strings.
// Read by the resource compiler (r3driver.rc) and by the driver's code, so
// only plain #define lines belong here.
#pragma once

// ---- String table ------------------------------------------------------

// Number of join options, as a decimal text.
#define IDS_JOIN_OPTION_COUNT 10
// Text of join option i is string IDS_JOIN_OPTION_TEXT + i.
#define IDS_JOIN_OPTION_TEXT 100
// Join code of option i, as a decimal text, is string IDS_JOIN_OPTION_CODE + i.
#define IDS_JOIN_OPTION_CODE 200

// ---- Dialogs -----------------------------------------------------------

#define IDD_TABLE_TYPES 101
#define IDD_TABLE_SELECTION 102
#define IDD_LOGON 888

// Labels and group boxes the code never addresses.
#define IDC_STATIC (-1)

// Logon dialog (IDD_LOGON).
#define IDC_LOGON_DESTINATION 1001
#define IDC_LOGON_HOST 1002
#define IDC_LOGON_SYSTEM_NUMBER 1003
#define IDC_LOGON_CLIENT 1004
#define IDC_LOGON_USER 1005
#define IDC_LOGON_PASSWORD 1006
#define IDC_LOGON_LANGUAGE 1007

// "Allow Reporting On" (IDD_TABLE_TYPES).
#define IDC_TYPES_TRANSPARENT 1000
#define IDC_TYPES_VIEWS 1001
#define IDC_TYPES_POOL 1002
#define IDC_TYPES_FILTER 1003
#define IDC_TYPES_CLUSTER 1004
#define IDC_TYPES_DATA_CLUSTERS 1005

// "Table Selection" (IDD_TABLE_SELECTION).
#define IDC_SELECT_SOURCE 1006
#define IDC_SELECT_CHOSEN 1007
#define IDC_SELECT_ADD 1008
#define IDC_SELECT_REMOVE 1009
#define IDC_SELECT_NEW_FILTER 1010
