// Hostile input through the exports: null pointers, null and logged-off
// handles, counts of 0 and 65535, names of 0, 79, 80 and 300 characters,
// names and values made of quotes, ABAP keywords, line breaks and periods,
// field indexes outside their arrays, a MemoRef of another query. Each
// gives its result or a clear error, and the programs the stand-in system
// received hold hostile text only inside their literals.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "scenarios.h"

namespace r3test {
namespace {

// A value made to break out of an ABAP literal or statement if it were
// pasted in unquoted; ZHOSTILE marks it.
const std::string kBreakOut = "A'. DELETE FROM ZHOSTILE. WRITE 'x\r\n* ZHOSTILE \" . '";

// The text of the programs received since `first`, outside their
// literals: what the system would run as statements.
std::string OutsideLiterals(unsigned first) {
  std::string outside;
  char line[73];
  for (unsigned p = first; p < RfcTestProgramsSent(); ++p) {
    for (unsigned l = 0; RfcTestProgramLine(p, l, line) != 0; ++l) {
      bool inLiteral = false;
      for (std::size_t i = 0; line[i] != '\0'; ++i) {
        if (line[i] == '\'') {
          inLiteral = !inLiteral;  // a doubled quote leaves and enters again
          continue;
        }
        if (!inLiteral && line[i] == '"') break;  // comment to the line's end
        if (!inLiteral) outside += line[i];
      }
      if (inLiteral) outside += "<literal open at line end>";
      outside += '\n';
    }
  }
  return outside;
}

class HostileInput : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    std::string errorText;
    ASSERT_EQ(LogOnToDemo(&connection_, &errorText), 0) << errorText;
    firstProgram_ = RfcTestProgramsSent();
  }
  void TearDown() override {
    if (connection_ != nullptr) SQLLogOffSQLServer(connection_, 0);
    const std::string outside = OutsideLiterals(firstProgram_);
    EXPECT_EQ(outside.find("ZHOSTILE"), std::string::npos) << outside;
    EXPECT_EQ(outside.find("<literal open"), std::string::npos) << outside;
    ReliabilityTest::TearDown();
  }

  int Open(const std::string& name, r3::DataFileHandle** handle, std::string* errorText = nullptr) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.resize(std::max<std::size_t>(buffer.size() + 1, 128), '\0');
    std::uint16_t recognised = 0;
    char text[255] = "";
    const int result =
        SQLOpenDataFileIfRecognizedVer19(connection_, 0, buffer.data(), 0, 0, &recognised, handle, text);
    if (errorText != nullptr) *errorText = text;
    return result;
  }

  r3::SapConnection* connection_ = nullptr;
  unsigned firstProgram_ = 0;
};

struct Case {
  const char* name;
  std::function<int()> call;
  std::vector<int> results;  // the results it may give
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int result = c.call();
    EXPECT_NE(std::find(c.results.begin(), c.results.end(), result), c.results.end()) << "result " << result;
  }
}

TEST_F(HostileInput, NullPointersAndHandles) {
  r3::DataFileHandle* none = nullptr;
  r3::DataFileInfo* noInfo = nullptr;
  std::uint16_t recognised = 0;
  char name[128] = "VBAK";
  char errorText[255] = "";
  std::uint16_t recordRead = 0;
  std::uint32_t reserved = 0, count = 0;
  std::int32_t listed = 0;
  r3::TableListOptions options{};
  options.includeTables = 1;
  char* names[4] = {};
  std::uint16_t flags[4] = {};
  char* text = nullptr;
  r3::MemoRef ref{0, 10, 0};
  const std::vector<Case> cases = {
      {"logon without a record", [&] { return SQLLogOnSQLServerVer16(nullptr, nullptr, nullptr, 1, nullptr); }, {7}},
      {"log-off of null", [&] { return SQLLogOffSQLServer(nullptr, 0); }, {0}},
      {"table list without connection",
       [&] { return SQLFetchTableNameListVer19(nullptr, 0, names, flags, 4, &listed, &options, errorText); }, {7}},
      {"table list without arrays",
       [&] { return SQLFetchTableNameListVer19(connection_, 0, nullptr, nullptr, 4, nullptr, &options, errorText); },
       {7}},
      {"table list without options",
       [&] { return SQLFetchTableNameListVer19(connection_, 0, names, flags, 4, &listed, nullptr, errorText); }, {7}},
      {"open without connection",
       [&] { return SQLOpenDataFileIfRecognizedVer19(nullptr, 0, name, 0, 0, &recognised, &none, errorText); }, {2}},
      {"open without name",
       [&] { return SQLOpenDataFileIfRecognizedVer19(connection_, 0, nullptr, 0, 0, &recognised, &none, errorText); },
       {7}},
      {"open without handle out",
       [&] { return SQLOpenDataFileIfRecognizedVer19(connection_, 0, name, 0, 0, &recognised, nullptr, errorText); },
       {7}},
      {"information of a null data file", [&] { return SQLFetchDataFileInfo(nullptr, 0, &noInfo, 0); }, {7}},
      {"index information of null", [&] { return SQLFetchDataFileIndexInfo(0, nullptr, nullptr, 0); }, {7}},
      {"free of null information", [&] { return SQLFreeDataFileInfo(nullptr, 0); }, {0}},
      {"close of null", [&] { return SQLCloseDataFile(0, nullptr, 0); }, {0}},
      {"close of a null handle", [&] { return SQLCloseDataFile(0, &none, 0); }, {0}},
      {"read of a null data file",
       [&] {
         return SQLReadNextRecurringRecord(connection_, nullptr, nullptr, nullptr, nullptr, nullptr, &recordRead,
                                           &reserved, errorText);
       },
       {0, 7}},
      {"record count of null", [&] { return SQLNRecurringRecordsToRead(nullptr, &count, 0); }, {0}},
      {"memo of a null data file", [&] { return SQLFetchPersistentMemoField(nullptr, &ref, &text, 0); }, {0}},
      {"memo without text out", [&] { return SQLFetchPersistentMemoField(nullptr, &ref, nullptr, 0); }, {7}},
      {"free of a null memo", [&] { return SQLFreePersistentMemoField(0, nullptr, 0); }, {0}},
      {"query without data files",
       [&] {
         return SQLBuildAndExecSQLQueryVer20(connection_, 0, nullptr, nullptr, 0, 0, 0, nullptr, 1, nullptr, 0,
                                             nullptr, 0, 1, 0, 0, nullptr, errorText);
       },
       {1, 7}},
      {"lookup on a null data file",
       [&] {
         return SQLLookupMatchingRecurringRecord(connection_, nullptr, "x", 0, 11, 1, nullptr, nullptr, nullptr,
                                                 nullptr, &recordRead, errorText);
       },
       {0, 7}},
  };
  RunCases(cases);
  EXPECT_EQ(text, nullptr);
}

TEST_F(HostileInput, ALoggedOffConnectionIsNoConnection) {
  r3::SapConnection* gone = connection_;
  ASSERT_EQ(SQLLogOffSQLServer(connection_, 0), 0);
  connection_ = nullptr;
  char name[128] = "VBAK";
  char errorText[255] = "";
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  r3::TableListOptions options{};
  options.includeTables = 1;
  char* names[4] = {};
  std::uint16_t flags[4] = {};
  std::int32_t listed = 0;
  const std::vector<Case> cases = {
      {"table list", [&] { return SQLFetchTableNameListVer19(gone, 0, names, flags, 4, &listed, &options, errorText); },
       {12}},
      {"open", [&] { return SQLOpenDataFileIfRecognizedVer19(gone, 0, name, 0, 0, &recognised, &handle, errorText); },
       {2}},
      {"table choice", [&] { return SQLFetchTableNameListExtPrompt(gone, 0, names, flags, 4, &listed, 0, 0); }, {12}},
      {"query",
       [&] {
         return SQLBuildAndExecSQLQueryVer20(gone, 0, &handle, nullptr, 0, 0, 0, nullptr, 1, nullptr, 0, nullptr, 0,
                                             1, 0, 0, nullptr, errorText);
       },
       {1, 7, 12}},
      {"second log-off", [&] { return SQLLogOffSQLServer(gone, 0); }, {0}},
  };
  RunCases(cases);
  EXPECT_EQ(handle, nullptr);
}

TEST_F(HostileInput, CountsAtTheirLimits) {
  r3::TableListOptions options{};
  options.includeTables = 1;
  std::strcpy(options.nameFilter, "ZKVR%");
  std::vector<char*> names(65536, nullptr);
  std::vector<std::uint16_t> flags(65536, 0);
  std::int32_t listed = -1;
  char errorText[255] = "";
  EXPECT_EQ(SQLFetchTableNameListVer19(connection_, 0, names.data(), flags.data(), 0, &listed, &options, errorText), 0)
      << errorText;
  EXPECT_EQ(listed, 0);
  ASSERT_EQ(
      SQLFetchTableNameListVer19(connection_, 0, names.data(), flags.data(), 65535, &listed, &options, errorText), 0)
      << errorText;
  EXPECT_GT(listed, 0);
  EXPECT_LT(listed, 65535);
  EXPECT_EQ(SQLFreeTableNameList(names.data(), listed, nullptr), 0);

  ReportSession session(connection_);
  const int t = session.Open("VBAK");
  session.Use(t, 1, {"VBELN"});
  ASSERT_TRUE(session.Ok()) << session.ErrorText();
  // A condition without ranges, and one with 65535 ranges of one value.
  TextCondition none("VBAK", "VBELN", {});
  std::vector<std::pair<const char*, const char*>> many(65535, {"0005000001", "0005000001"});
  TextCondition lots("VBAK", "VBELN", many);
  for (TextCondition* condition : {&none, &lots}) {
    SCOPED_TRACE(condition->ranges.size());
    std::vector<r3::DataFileHandle*> handles = {session.Handle(t)};
    std::vector<r3::DataFileInfo*> infos = {session.Info(t)};
    std::vector<r3::SelectionCondition*> conditions = {&condition->record};
    const int result = SQLBuildAndExecSQLQueryVer20(connection_, 0, handles.data(), infos.data(), 0, 0, 0, nullptr,
                                                    1, conditions.data(), 1, nullptr, 0, 1, 0, 0, nullptr, errorText);
    EXPECT_TRUE(result == 0 || (result == 1 && std::strncmp(errorText, "R/3 error:", 10) == 0))
        << result << " " << errorText;
  }
}

TEST_F(HostileInput, NamesOfEveryLengthAndMadeToBreakOut) {
  const std::vector<std::string> names = {"",
                                          std::string(79, 'Z'),
                                          std::string(80, 'Z'),
                                          std::string(300, 'Z'),
                                          "MARA'. DELETE FROM ZHOSTILE.",
                                          kBreakOut,
                                          "SELECT",
                                          "MARA\nZHOSTILE",
                                          "MARA.",
                                          "CL ZHOSTILE'.",
                                          std::string(5, '\'')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    r3::DataFileHandle* handle = nullptr;
    std::string errorText;
    const int result = Open(name, &handle, &errorText);
    EXPECT_NE(result, 0) << "no such table";
    EXPECT_EQ(handle, nullptr);
  }
  // The name filter of a table list.
  for (const std::string& filter : {kBreakOut, std::string(259, '%'), std::string("Z'%")}) {
    SCOPED_TRACE(filter);
    r3::TableListOptions options{};
    options.includeTables = 1;
    std::snprintf(options.nameFilter, sizeof options.nameFilter, "%s", filter.c_str());
    std::vector<char*> listNames(301, nullptr);
    std::vector<std::uint16_t> flags(301, 0);
    std::int32_t listed = 0;
    char errorText[255] = "";
    const int result =
        SQLFetchTableNameListVer19(connection_, 0, listNames.data(), flags.data(), 300, &listed, &options, errorText);
    EXPECT_TRUE(result == 0 || std::strncmp(errorText, "R/3 error:", 10) == 0) << result << " " << errorText;
    if (result == 0) SQLFreeTableNameList(listNames.data(), listed, nullptr);
  }
}

TEST_F(HostileInput, ValuesMadeToBreakOutStayValues) {
  const std::vector<std::string> values = {kBreakOut, "'", "''", ".", "\r\n", "ENDSELECT.", std::string(300, '\''),
                                           "MAT-000001' OR MATNR <> '"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    ReportSession session(connection_);
    const int t = session.Open("MAKT");
    session.Use(t, 1, {"MATNR", "MAKTX"});
    TextCondition condition("MAKT", "MATNR", {{value.c_str(), value.c_str()}});
    session.Run({}, {&condition.record});
    session.ReadAll(t);
    // Either no record or a refusal that says why.
    EXPECT_TRUE(session.Ok() || !session.ErrorText().empty()) << session.Result();
    if (session.Ok()) {
      EXPECT_EQ(session.Data(), "end\n") << "no material has such a number";
    }
  }
  // A lookup value made to break out.
  ReportSession session(connection_);
  const int makt = session.Open("MAKT");
  session.Use(makt, 1, {"MATNR", "MAKTX"});
  std::uint16_t key = static_cast<std::uint16_t>(session.FieldIndex(makt, "MATNR"));
  r3::IndexInfo index{};
  index.keyCount = 1;
  index.keyFields = &key;
  r3::IndexChoice choice{1, &index, 0, 0, 0};
  session.Run({}, {}, 0, {&choice});
  for (const std::string& value : values) {
    ReportSession one(connection_);
    one.Check(0);
    std::uint16_t recordRead = 7;
    std::vector<unsigned char> buffer(200);
    std::vector<std::uint16_t> nulls(4);
    char errorText[255] = "";
    const unsigned sentBefore = RfcTestProgramsSent();
    const int result = SQLLookupMatchingRecurringRecord(connection_, session.Handle(makt), value.c_str(), 0, 11, 1,
                                                        buffer.data(), nulls.data(), nullptr, nullptr, &recordRead,
                                                        errorText);
    // No record, the server's refusal, or one before anything is sent (a
    // line break cannot stand in a literal).
    const bool refusedHere = result == 1 && errorText[0] != '\0' && RfcTestProgramsSent() == sentBefore;
    EXPECT_TRUE((result == 0 && recordRead == 0) || std::strncmp(errorText, "R/3 error:", 10) == 0 || refusedHere)
        << value << ": " << result << " " << recordRead << " " << errorText;
  }
  // A condition on a field name made to break out.
  ReportSession fields(connection_);
  const int t = fields.Open("MAKT");
  fields.Use(t, 1, {"MATNR"});
  const unsigned sent = RfcTestProgramsSent();
  TextCondition onField("MAKT", kBreakOut.c_str(), {{"A", "A"}});
  fields.Run({}, {&onField.record});
  EXPECT_FALSE(fields.Ok()) << "a condition on a field the table does not have";
  EXPECT_EQ(RfcTestProgramsSent(), sent) << "refused before anything was sent";
}

TEST_F(HostileInput, IndexesOutsideTheirArraysAreRefusedBeforeAnythingIsSent) {
  struct Tamper {
    const char* name;
    void (*apply)(r3::TableLink& link, r3::IndexInfo& index);
    bool lookup;
  };
  const Tamper tampers[] = {
      {"link from a field past the end", [](r3::TableLink& l, r3::IndexInfo&) { l.fromFields[0] = 500; }, false},
      {"link to a field past the end", [](r3::TableLink& l, r3::IndexInfo&) { l.toFields[1] = 65535; }, false},
      {"link with 65535 pairs", [](r3::TableLink& l, r3::IndexInfo&) { l.pairCount = 65535; }, false},
      {"link of an unknown join type", [](r3::TableLink& l, r3::IndexInfo&) { l.joinType = 65535; }, false},
      {"link from a table not in the query", [](r3::TableLink& l, r3::IndexInfo&) { l.from = nullptr; }, false},
      {"index key past the end", [](r3::TableLink&, r3::IndexInfo& i) { *i.keyFields = 500; }, true},
      {"index without keys", [](r3::TableLink&, r3::IndexInfo& i) { i.keyCount = 0; }, true},
  };
  for (const Tamper& tamper : tampers) {
    SCOPED_TRACE(tamper.name);
    ReportSession session(connection_);
    const int mara = session.Open("MARA");
    const int makt = session.Open("MAKT");
    session.Use(mara, 1, {"MATNR"});
    session.Use(makt, 1, {"MAKTX"});
    ASSERT_TRUE(session.Ok()) << session.ErrorText();
    r3::TableLink link = session.Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}});
    std::uint16_t key = static_cast<std::uint16_t>(session.FieldIndex(makt, "MATNR"));
    r3::IndexInfo index{};
    index.keyCount = 1;
    index.keyFields = &key;
    r3::IndexChoice choice{1, &index, 0, 0, 0};
    tamper.apply(link, index);
    const unsigned sent = RfcTestProgramsSent();
    if (tamper.lookup) {
      session.Run({&link}, {}, 0, {&choice, &choice});
    } else {
      session.Run({&link});
    }
    EXPECT_NE(session.Result(), 0);
    EXPECT_FALSE(session.ErrorText().empty()) << "the refusal says why";
    EXPECT_EQ(RfcTestProgramsSent(), sent);
  }
}

TEST_F(HostileInput, AMemoRefOfAnotherQueryReadsNothingOutsideTheQuery) {
  ReportSession first(connection_);
  const int a = first.Open("ZKVR_LTEXT");
  first.Use(a, 1, {"ID", "LTEXT"});
  first.Run();
  ReportSession second(connection_);
  const int b = second.Open("ZKVR_TYPES");
  second.Use(b, 1, {"ID", "F_CHAR"});
  second.Run();
  ASSERT_TRUE(first.Ok() && second.Ok()) << first.ErrorText() << second.ErrorText();
  const std::vector<r3::MemoRef> refs = {{1, 301, 0},         {0, 10, 0},           {65535, 10, 0},
                                         {1, 0xFFFFFFFFu, 0}, {1, 10, 0xFFFFFFF0u}, {1, 1, 5000000}};
  for (const r3::MemoRef& original : refs) {
    r3::MemoRef ref = original;
    const std::uint32_t byteCount = ref.byteCount;
    SCOPED_TRACE(std::to_string(ref.column) + "/" + std::to_string(byteCount));
    char* text = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(SQLFetchPersistentMemoField(second.Handle(b), &ref, &text, 0), 0);
    EXPECT_EQ(text, nullptr) << "the other query has no memo column";
    SQLFreePersistentMemoField(0, &text, 0);
    text = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(SQLFetchPersistentMemoField(first.Handle(a), &ref, &text, 0), 0);
    if (text != nullptr) {
      EXPECT_LE(std::strlen(text), byteCount);
    }
    SQLFreePersistentMemoField(0, &text, 0);
  }
}

}  // namespace
}  // namespace r3test
