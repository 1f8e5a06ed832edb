// Function modules of the stand-in system.
#include "function_modules.h"

#include <algorithm>
#include <cctype>

#include "dictionary.h"
#include "field_types.h"
#include "system_schema.h"

namespace r3sim {

namespace {

using abap::FunctionCall;
using abap::FunctionResult;
using abap::SqlValue;

std::string Parameter(const FunctionCall& call, const std::string& name) {
  for (const auto& [key, value] : call.exporting) {
    if (UpperCase(key) == name) return value.kind == SqlValue::Kind::Integer ? std::to_string(value.integer) : value.text;
  }
  return "";
}

}  // namespace

FunctionResult GetStructureDefinition(const FunctionCall& call, const StructureLookup& lookup) {
  FunctionResult result;
  std::string name = TrimRight(Parameter(call, "TABNAME"));
  std::optional<abap::DictStructure> s = name.empty() ? std::nullopt : lookup(name);
  if (!s) {
    result.exception = "TABLE_NOT_ACTIVE";
    return result;
  }
  std::optional<abap::DictStructure> layout = lookup("RFC_FIELDS");
  FunctionCall::TableParameter fields;
  fields.name = "FIELDS";
  if (layout) fields.fields = layout->fields;
  int total = 0;
  std::vector<int> offsets = FieldOffsets(s->fields, total);
  for (size_t i = 0; i < s->fields.size(); ++i) {
    const abap::DictField& f = s->fields[i];
    fields.rows.push_back({SqlValue::OfText(s->name), SqlValue::OfText(f.name),
                           SqlValue::OfInteger(static_cast<long long>(i + 1)), SqlValue::OfInteger(offsets[i]),
                           SqlValue::OfInteger(f.intlen), SqlValue::OfInteger(f.decimals),
                           SqlValue::OfText(std::string(1, f.inttype))});
  }
  result.importing.push_back({"TABLENGTH", SqlValue::OfInteger(total)});
  result.tables.push_back(std::move(fields));
  return result;
}

FunctionResult CheckTableSecurity(Database& db, const abap::Session& session, const FunctionCall& call) {
  FunctionResult result;
  // The deny list holds dictionary names as they are stored, in upper case;
  // a program may pass the name in any case.
  std::string table = UpperCase(TrimRight(Parameter(call, "QDTABNAME")));
  std::string user = UpperCase(session.user);
  Statement rules = db.Prepare("SELECT TABNAME FROM SIM_TABSEC_DENY WHERE MANDT = ? AND BNAME = ?");
  rules.BindText(1, session.client);
  rules.BindText(2, TrimRight(user));
  while (rules.Step()) {
    if (AuthorizationValueMatches(rules.Text(0), table)) {
      result.exception = "KVR_SECURITY_ERROR";
      break;
    }
  }
  return result;
}

}  // namespace r3sim
