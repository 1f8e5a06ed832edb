// A small in-memory system for the runtime's and the RFC library's tests:
// dictionary tables with rows, function modules as callbacks,
// authorizations, field texts and cluster pieces, and one logon (client 100,
// user DEVELOPER, password kFakePassword). It records every SelectQuery it
// is given.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "abap/getdata_runner.h"
#include "abap/system_services.h"
#include "system/sap_system.h"

namespace r3test {

using abap::DictField;
using abap::DictStructure;
using abap::SqlValue;

// Shorthands for dictionary fields.
DictField Char(const std::string& name, int len, const std::string& datatype = "CHAR");
DictField Numc(const std::string& name, int len);
DictField Int4(const std::string& name);
DictField Dec(const std::string& name, int bytes, int decimals, const std::string& datatype = "DEC");
SqlValue Txt(const std::string& t);
SqlValue Int(long long i);

inline constexpr const char* kFakePassword = "Pa55-word";

class FakeSystem : public r3sim::SapSystem {
 public:
  struct Table {
    DictStructure structure;
    std::vector<std::vector<SqlValue>> rows;
  };

  FakeSystem();  // knows the dictionary tables the generated programs read

  void AddTable(const std::string& name, const std::string& tabclass, std::vector<DictField> fields);
  void AddRow(const std::string& table, std::vector<SqlValue> row);

  bool CheckLogon(const std::string& client, const std::string& user, const std::string& password,
                  const std::string& language, r3sim::LogonRefusal& refusal) override;
  std::optional<DictStructure> LookupStructure(const std::string& name) override;
  std::unique_ptr<abap::SqlCursor> Select(const abap::Session& session, const abap::SelectQuery& query) override;
  int AuthorityCheck(const abap::Session& session, const std::string& object,
                     const std::vector<std::pair<std::string, std::string>>& fields) override;
  bool FunctionExists(const std::string& name) override;
  abap::FunctionResult CallFunction(const abap::Session& session, const abap::FunctionCall& call) override;
  std::optional<FieldText> ReadField(const std::string& table, const std::string& field,
                                     const std::string& language) override;
  bool ClusterExists(const abap::Session& session, const std::string& dbtab, const std::string& area,
                     const std::string& key) override;
  std::optional<abap::ClusterPiece> ImportPiece(const abap::Session& session, const std::string& dbtab,
                                                const std::string& area, const std::string& key,
                                                const std::string& piece) override;

  std::map<std::string, Table> tables;
  std::map<std::string, std::function<abap::FunctionResult(const abap::FunctionCall&)>> functions;
  std::vector<std::string> allowedGroups;               // S_TABU_DIS DICBERCLS values allowed
  std::map<std::string, std::string> fieldTexts;        // "TABLE-FIELD" -> text
  std::map<std::string, abap::ClusterPiece> clusters;   // "DBTAB|AREA|KEY|PIECE"
  std::vector<abap::SelectQuery> queries;               // every SELECT received
  std::vector<abap::FunctionCall> calls;                // every CALL FUNCTION received
  std::vector<std::vector<std::pair<std::string, std::string>>> authorityChecks;
  std::vector<std::string> importKeys;
};

abap::Session TestSession();

}  // namespace r3test
