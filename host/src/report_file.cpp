#include "report_file.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Texts(const Json& report, const char* member) {
  std::vector<std::string> texts;
  if (!report.contains(member)) return texts;
  const Json& value = report.at(member);
  if (value.is_string()) return {value.get<std::string>()};
  for (const Json& item : value) texts.push_back(item.get<std::string>());
  return texts;
}

std::optional<std::string> Text(const Json& object, const char* member) {
  if (!object.contains(member)) return std::nullopt;
  return object.at(member).get<std::string>();
}

}  // namespace

ReportFile LoadReportFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path));
  if (!in) throw HostError("cannot read the report file " + path);
  ReportFile report;
  try {
    Json json = Json::parse(in);
    if (!json.is_object()) throw UsageError("a report file holds one JSON object");
    static const char* const kMembers[] = {"title", "connection", "tables",     "fields", "where", "links",
                                           "lookup", "stringForm", "cross", "limit",  "format"};
    for (const auto& item : json.items()) {
      bool known = false;
      for (const char* member : kMembers) known = known || item.key() == member;
      if (!known) throw UsageError("unknown member \"" + item.key() + "\"");
    }
    report.title = Text(json, "title").value_or("");
    if (json.contains("connection")) {
      const Json& connection = json.at("connection");
      for (const auto& item : connection.items()) {
        if (item.key() != "system" && item.key() != "client" && item.key() != "user" && item.key() != "language") {
          throw UsageError("unknown connection member \"" + item.key() + "\" (a password is never stored)");
        }
      }
      report.system = Text(connection, "system");
      report.client = Text(connection, "client");
      report.user = Text(connection, "user");
      report.language = Text(connection, "language");
    }
    report.query.tables = Texts(json, "tables");
    if (report.query.tables.empty()) throw UsageError("\"tables\" names the tables of the report");
    report.query.fields = Texts(json, "fields");
    report.query.conditions = Texts(json, "where");
    report.query.links = Texts(json, "links");
    report.query.lookup = json.value("lookup", false);
    report.query.stringForm = json.value("stringForm", false);
    report.query.cross = json.value("cross", false);
    if (json.contains("limit")) {
      const Json& limit = json.at("limit");
      if (!limit.is_number_unsigned() || limit.get<std::uint64_t>() == 0) {
        throw UsageError("\"limit\" is a number of rows from 1 up");
      }
      report.query.limit = limit.get<std::size_t>();
    }
    report.format = Text(json, "format");
  } catch (const nlohmann::json::exception& error) {
    throw UsageError(path + ": " + error.what());
  } catch (const UsageError& error) {
    throw UsageError(path + ": " + error.what());
  } catch (const HostError& error) {
    throw HostError(path + ": " + error.what());
  }
  return report;
}

void SaveReportFile(const std::string& path, const ReportFile& report) {
  Json json = Json::object();
  if (!report.title.empty()) json["title"] = report.title;
  Json connection = Json::object();
  if (report.system) connection["system"] = *report.system;
  if (report.client) connection["client"] = *report.client;
  if (report.user) connection["user"] = *report.user;
  if (report.language) connection["language"] = *report.language;
  if (!connection.empty()) json["connection"] = connection;
  json["tables"] = report.query.tables;
  if (!report.query.fields.empty()) json["fields"] = report.query.fields;
  if (!report.query.conditions.empty()) json["where"] = report.query.conditions;
  if (!report.query.links.empty()) json["links"] = report.query.links;
  if (report.query.lookup) json["lookup"] = true;
  if (report.query.stringForm) json["stringForm"] = true;
  if (report.query.cross) json["cross"] = true;
  if (report.query.limit != 0) json["limit"] = report.query.limit;
  if (report.format) json["format"] = *report.format;
  std::ofstream out(PathFromUtf8(path));
  out << json.dump(2) << '\n';
  if (!out) throw HostError("cannot write the report file " + path);
}

}  // namespace host
