// A report saved as a JSON file: the connection it runs on, the query and
// the output, so that `r3report run FILE` runs it again.
//
//   {
//     "title": "Sales items with material texts",
//     "connection": {"system": "build/native/demo.db", "client": "100",
//                    "user": "DEMO", "language": "E"},
//     "tables": ["VBAP", "MARA", "MAKT"],
//     "fields": ["VBAP.VBELN", "VBAP.MATNR", "MAKT.MAKTX"],
//     "where": ["MAKT.SPRAS = E"],
//     "links": ["VBAP.MATNR = MARA.MATNR", "MARA.MATNR *= MAKT.MATNR"],
//     "lookup": false, "cross": false, "limit": 20, "format": "table"
//   }
//
// Every member but "tables" may be left out; a password is never stored.
// A setting of the file gives way to the command line, and wins over the
// environment and the defaults.
#pragma once

#include <optional>
#include <string>

#include "connection.h"
#include "report_query.h"

namespace host {

struct ReportFile {
  std::string title;
  std::optional<std::string> system, client, user, language;
  QuerySpec query;
  std::optional<std::string> format;
};

// Throws HostError naming the file when it cannot be read, UsageError
// naming it and what is wrong in it.
ReportFile LoadReportFile(const std::string& path);
void SaveReportFile(const std::string& path, const ReportFile& report);

}  // namespace host
