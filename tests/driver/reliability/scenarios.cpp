#include "scenarios.h"

#include <cstring>

#include "demo_logons.h"
#include "demo_system.h"

namespace r3test {
namespace {

void LogOnAndOff(ReportSession& session) {
  r3::SapConnection* connection = nullptr;
  std::string errorText;
  const int result = LogOnToDemo(&connection, &errorText);
  if (!session.Check(result, errorText.c_str())) return;
  char server[64] = "", options[256] = "", user[16] = "", password[16] = "";
  std::uint32_t serverLength = sizeof server, optionsLength = sizeof options, userLength = sizeof user,
                passwordLength = sizeof password, handle = 0;
  session.Check(SQLFetchSAPConnectInfo(0, server, &serverLength, options, &optionsLength, user, &userLength,
                                       password, &passwordLength, &handle));
  session.Note(std::string(options) + " " + user);
  session.Check(SQLLogOffSQLServer(connection, 0));
}

void TableList(ReportSession& session) {
  r3::TableListOptions options{};
  options.includeTables = 1;
  options.includeViews = 1;
  std::strcpy(options.nameFilter, "Z%");
  std::vector<char*> names(301, nullptr);
  std::vector<std::uint16_t> flags(301, 0);
  std::int32_t count = 0;
  char errorText[255] = "";
  if (!session.Check(SQLFetchTableNameListVer19(session.Connection(), 0, names.data(), flags.data(), 300, &count,
                                                &options, errorText),
                     errorText)) {
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) session.Note(names[static_cast<std::size_t>(i)]);
  session.Check(SQLFreeTableNameList(names.data(), count, nullptr));
}

void OpenAndDescribe(ReportSession& session) {
  for (const char* name : {"VBAK", "ZKVR_TYPES", "CL PAYROLL_RESULTS"}) {
    const int t = session.Open(name);
    if (t >= 0) session.Describe(t);
  }
}

void OneTableEveryType(ReportSession& session) {
  const int t = session.Open("ZKVR_TYPES");
  session.Use(t, 1, {"ID", "F_CHAR", "F_NUMC", "F_DATS", "F_TIMS", "F_DEC", "F_INT4", "F_FLTP", "F_INT1", "F_INT2"});
  session.Use(t, 2, {"ID", "F_CHAR", "F_DATS", "F_DEC", "F_INT4", "F_INT2"});
  session.Run();
  if (!session.Ok()) return;
  std::uint32_t count = 0;
  session.Check(SQLNRecurringRecordsToRead(session.Handle(t), &count, 0));
  session.Note("count " + std::to_string(count));
  session.ReadAll(t);
}

void ThreeLinkedTablesWithACondition(ReportSession& session) {
  const int vbak = session.Open("VBAK");
  const int kna1 = session.Open("KNA1");
  const int vbap = session.Open("VBAP");
  session.Use(vbak, 1, {"VBELN", "ERDAT", "KUNNR", "NETWR"});
  session.Use(kna1, 1, {"NAME1"});
  session.Use(vbap, 1, {"POSNR", "NETWR"});
  session.Use(vbap, 2, {"MATNR"});
  r3::TableLink customer = session.Link(vbak, kna1, {{"KUNNR", "KUNNR"}});
  r3::TableLink items = session.Link(vbak, vbap, {{"VBELN", "VBELN"}});
  TextCondition orders("VBAK", "VBELN", {{"0005000000", "0005000020"}});
  session.Run({&customer, &items}, {&orders.record});
  if (session.Ok()) session.ReadAll(vbak, {vbap, kna1});
}

void LeftOuterLink(ReportSession& session) {
  const int mara = session.Open("MARA");
  const int makt = session.Open("MAKT");
  session.Use(mara, 1, {"MATNR", "MTART", "BRGEW"});
  session.Use(makt, 1, {"SPRAS", "MAKTX"});
  session.Use(makt, 2, {"MAKTX"});
  r3::TableLink link = session.Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, r3::kLeftOuterJoin);
  TextCondition english("MAKT", "SPRAS", {{"E", "E"}});
  session.Run({&link}, {&english.record});
  if (session.Ok()) session.ReadAll(mara, {makt});
}

void DataCluster(ReportSession& session) {
  const int t = session.Open("CL PAYROLL_RESULTS");
  session.Use(t, 1, {"PERNR", "SEQNR", "LGART"});
  TextCondition people("CL PAYROLL_RESULTS", "PERNR", {{"00001002", "00001003"}});
  session.Run({}, {&people.record});
  if (session.Ok()) session.ReadAll(t);
}

void Lookups(ReportSession& session) {
  const int makt = session.Open("MAKT");
  session.Use(makt, 1, {"MATNR", "SPRAS", "MAKTX"});
  session.Use(makt, 2, {"MAKTX"});
  if (!session.Ok()) return;
  std::uint16_t key = static_cast<std::uint16_t>(session.FieldIndex(makt, "MATNR"));
  r3::IndexInfo index{};
  index.keyCount = 1;
  index.keyFields = &key;
  r3::IndexChoice choice{1, &index, 0, 0, 0};
  session.Run({}, {}, 0, {&choice});
  for (const char* value : {"MAT-000002", "MAT-000001", "MAT-999999", "MAT-000002"}) {
    if (session.Ok()) session.LookUp(makt, value);
  }
}

void MemoTexts(ReportSession& session) {
  const int t = session.Open("ZKVR_LTEXT");
  session.Use(t, 1, {"ID", "LTEXT"});
  session.Use(t, 2, {"ID", "LTEXT"});
  session.Run();
  if (session.Ok()) session.ReadAll(t, {}, true);
}

}  // namespace

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"Logon", true, LogOnAndOff},
      {"TableList", false, TableList},
      {"OpenAndDescribe", false, OpenAndDescribe},
      {"OneTableEveryType", false, OneTableEveryType},
      {"ThreeLinkedTablesWithACondition", false, ThreeLinkedTablesWithACondition},
      {"LeftOuterLink", false, LeftOuterLink},
      {"DataCluster", false, DataCluster},
      {"Lookups", false, Lookups},
      {"MemoTexts", false, MemoTexts},
  };
  return scenarios;
}

std::string FirstDifference(const std::string& expected, const std::string& got) {
  if (expected == got) return "";
  std::size_t start = 0;
  for (;;) {
    const std::size_t a = expected.find('\n', start), b = got.find('\n', start);
    const std::string lineA = expected.substr(start, a == std::string::npos ? std::string::npos : a - start);
    const std::string lineB = got.substr(start, b == std::string::npos ? std::string::npos : b - start);
    if (lineA != lineB || a == std::string::npos || b == std::string::npos) {
      return "expected \"" + lineA.substr(0, 300) + "\"\n     got \"" + lineB.substr(0, 300) + "\"";
    }
    start = a + 1;
  }
}

int LogOnToDemo(r3::SapConnection** connection, std::string* errorText) {
  r3::ServerLogonRecord record;
  std::memset(&record, 0, sizeof record);
  std::snprintf(record.serverName, sizeof record.serverName, "%s", DemoSystemPath().c_str());
  std::snprintf(record.options, sizeof record.options, "%s", kDemoOptions);
  std::snprintf(record.userId, sizeof record.userId, "%s", kDemo.user);
  char password[32];
  std::snprintf(password, sizeof password, "%s", kDemo.password);
  char text[255] = "";
  const int result = SQLLogOnSQLServerVer16(&record, connection, password, 1, text);
  if (errorText != nullptr) *errorText = text;
  return result;
}

Outcome RunScenario(const Scenario& scenario, const std::function<void()>& arm,
                    const std::function<void()>& disarm) {
  Outcome outcome;
  r3::SapConnection* connection = nullptr;
  if (!scenario.coversLogon) {
    outcome.result = LogOnToDemo(&connection, &outcome.errorText);
    if (outcome.result != 0) return outcome;
  }
  arm();
  {
    ReportSession session(connection);
    scenario.body(session);
    session.Release();
    outcome.result = session.Result();
    outcome.errorText = session.ErrorText();
    outcome.data = session.Data();
  }
  disarm();
  if (connection != nullptr) SQLLogOffSQLServer(connection, 0);
  return outcome;
}

}  // namespace r3test
