// A designer's own tables in a system file: the abapGit example folder of
// host/reports imported into a new demo system and its CSV rows loaded;
// what the dictionary then holds; bad definitions and bad rows refused with
// the place named and the file left as it was; a second import of a changed
// definition keeping the rows or refusing to lose them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary_import.h"
#include "sqlite_db.h"
#include "system_admin.h"
#include "system_fixture.h"
#include "table_load.h"

namespace r3sim::testing {
namespace {

namespace fs = std::filesystem;

const std::string kExample = R3_REPORTS_DIR "/zship";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The rows of an SQL query on the system file, values joined by "|".
std::vector<std::string> Sql(const std::string& path, const std::string& query) {
  Database db(path, Database::Mode::ReadOnly);
  Statement s = db.Prepare(query);
  std::vector<std::string> rows;
  while (s.Step()) {
    std::string row;
    for (int i = 0; i < s.ColumnCount(); ++i) row += (i ? "|" : "") + s.Text(i);
    rows.push_back(row);
  }
  return rows;
}

class OwnTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = folder_.File("own.r3s");
    std::string error;
    ASSERT_TRUE(CreateDemoSystem(system_, 1, error)) << error;
  }

  // A copy of the example folder, to change one file of it.
  std::string ExampleCopy() {
    std::string copy = folder_.File("zship");
    fs::remove_all(copy);
    fs::copy(kExample, copy);
    return copy;
  }

  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    WriteFile(file, text.replace(at, from.size(), to));
  }

  bool Import(const std::vector<std::string>& paths, std::string& error, const std::string& group = "") {
    ImportSummary summary;
    return ImportAbapGit(system_, paths, ImportOptions{group}, summary, error);
  }

  bool Load(const std::string& table, const std::string& csv, std::string& error, LoadOptions options = {}) {
    int rows = 0;
    return LoadTableRows(system_, table, csv, options, rows, error);
  }

  void ImportExample() {
    std::string error;
    ASSERT_TRUE(Import({kExample}, error)) << error;
    ASSERT_TRUE(Load("ZSHIP", R3_REPORTS_DIR "/zship.csv", error)) << error;
    ASSERT_TRUE(Load("ZSHIPITEM", R3_REPORTS_DIR "/zshipitem.csv", error)) << error;
  }

  TempFolder folder_;
  std::string system_;
};

TEST_F(OwnTablesTest, ImportWritesTheDictionaryAsActivationDoes) {
  ImportExample();
  // Fields: types from data elements, domains and the system's own elements
  // (MANDT, WAERS, MATNR, GEWEI); non-Unicode internal lengths, although the
  // file was written with Unicode ones; the include marker and its fields.
  EXPECT_EQ(Sql(system_, "SELECT FIELDNAME, POSITION, KEYFLAG, ROLLNAME, DOMNAME, DATATYPE, LENG, DECIMALS, "
                         "INTTYPE, INTLEN, REFTABLE, REFFIELD, PRECFIELD FROM DD03L WHERE TABNAME = 'ZSHIP' "
                         "AND AS4LOCAL = 'A' ORDER BY POSITION"),
            (std::vector<std::string>{
                "MANDT|0001|X|MANDT|MANDT|CLNT|000003|000000|C|000003|||",
                "SHIPID|0002|X|ZSHIPID|ZSHIPID|CHAR|000010|000000|C|000010|||",
                "SHIPDATE|0003||ZSHIPDATE||DATS|000008|000000|D|000008|||",
                "STATUS|0004||ZSHIPSTAT|ZSHIPSTAT|CHAR|000001|000000|C|000001|||",
                "CARRIER|0005||||CHAR|000030|000000|C|000030|||",
                ".INCLUDE|0006||||STRU|000000|000000||000000|||ZSHIP_COST",
                "FREIGHT|0007||ZFREIGHT||CURR|000011|000002|P|000006|ZSHIP_COST|WAERS|",
                "WAERS|0008||WAERS|WAERS|CUKY|000005|000000|C|000005|||"}));
  EXPECT_EQ(Sql(system_, "SELECT FIELDNAME, KEYFLAG, DATATYPE, LENG, DECIMALS, REFTABLE, REFFIELD FROM DD03L "
                         "WHERE TABNAME = 'ZSHIPITEM' AND FIELDNAME IN ('ITEMNO', 'WEIGHT') ORDER BY POSITION"),
            (std::vector<std::string>{"ITEMNO|X|NUMC|000004|000000||", "WEIGHT||QUAN|000013|000003|ZSHIPITEM|GEWEI"}));
  EXPECT_EQ(Sql(system_, "SELECT TABNAME, TABCLASS, CLIDEP, CONTFLAG FROM DD02L WHERE TABNAME LIKE 'ZSHIP%' "
                         "ORDER BY TABNAME"),
            (std::vector<std::string>{"ZSHIP|TRANSP|X|A", "ZSHIPITEM|TRANSP|X|A", "ZSHIP_COST|INTTAB||A"}));
  EXPECT_EQ(Sql(system_, "SELECT TABNAME, DDLANGUAGE, DDTEXT FROM DD02T WHERE TABNAME = 'ZSHIP' ORDER BY 2"),
            (std::vector<std::string>{"ZSHIP|D|Lieferungen", "ZSHIP|E|Shipments"}));
  EXPECT_EQ(Sql(system_, "SELECT DDLANGUAGE, DDTEXT, REPTEXT, SCRTEXT_S, SCRTEXT_M, SCRTEXT_L FROM DD04T "
                         "WHERE ROLLNAME = 'ZFREIGHT' ORDER BY 1"),
            (std::vector<std::string>{"D|Frachtgebühr|Fracht|Fracht|Fracht|Frachtgebühr",
                                      "E|Freight charge|Freight|Freight|Freight|Freight charge"}));
  EXPECT_EQ(Sql(system_, "SELECT ROLLNAME, DOMNAME, REFKIND, DATATYPE, LENG, DECIMALS FROM DD04L "
                         "WHERE ROLLNAME IN ('ZWEIGHT', 'ZSHIPDATE') ORDER BY 1"),
            (std::vector<std::string>{"ZSHIPDATE|||DATS|000008|000000", "ZWEIGHT|ZWEIGHT|D|QUAN|000013|000003"}));
  EXPECT_EQ(Sql(system_, "SELECT L.VALPOS, L.DOMVALUE_L, T.DDLANGUAGE, T.DDTEXT FROM DD07L L JOIN DD07T T "
                         "ON T.DOMNAME = L.DOMNAME AND T.VALPOS = L.VALPOS WHERE L.DOMNAME = 'ZSHIPSTAT' ORDER BY 1, 3"),
            (std::vector<std::string>{"0001|O|D|Offen", "0001|O|E|Open", "0002|D|D|Zugestellt",
                                      "0002|D|E|Delivered"}));
  EXPECT_EQ(Sql(system_, "SELECT TABNAME, CCLASS FROM TDDAT WHERE TABNAME LIKE 'ZSHIP%'"),
            (std::vector<std::string>{"ZSHIP|ZK"}));
  // The SQL table has the key fields as its primary key.
  EXPECT_EQ(Sql(system_, "SELECT name FROM pragma_table_info('ZSHIPITEM') WHERE pk > 0 ORDER BY pk"),
            (std::vector<std::string>{"MANDT", "SHIPID", "ITEMNO"}));

  // --group gives every table of the import that group instead.
  std::string error;
  ASSERT_TRUE(Import({kExample}, error, "MA")) << error;
  EXPECT_EQ(Sql(system_, "SELECT TABNAME, CCLASS FROM TDDAT WHERE TABNAME LIKE 'ZSHIP%' ORDER BY 1"),
            (std::vector<std::string>{"ZSHIP|MA", "ZSHIPITEM|MA"}));
}

TEST_F(OwnTablesTest, BadDefinitionsAreRefusedWithThePlaceNamedAndNothingStored) {
  struct Case {
    const char* name;
    const char* file;  // in the example folder
    const char* from;
    const char* to;
    const char* message;  // the error, after the file's path
  };
  const Case cases[] = {
      {"malformed XML", "zship.tabl.xml", "</DD02V>", "</DD02X>",
       "zship.tabl.xml:14: malformed XML: Opening and ending tag mismatch: DD02V line 5 and DD02X"},
      {"unknown data type of a field", "zship.tabl.xml", "<DATATYPE>CHAR</DATATYPE>", "<DATATYPE>SSTR</DATATYPE>",
       "zship.tabl.xml: table ZSHIP, field CARRIER: data type SSTR is not supported"},
      {"unknown data type of a data element", "zpacktime.dtel.xml", "TIMS", "DF16_DEC",
       "zpacktime.dtel.xml: data element ZPACKTIME: data type DF16_DEC is not supported"},
      {"length outside the data type's", "zship.tabl.xml", "<LENG>000030</LENG>", "<LENG>000300</LENG>",
       "zship.tabl.xml: table ZSHIP, field CARRIER: length 300 does not suit CHAR (1 to 255)"},
      {"data element neither in the files nor in the system", "zshipitem.tabl.xml", "<ROLLNAME>GEWEI</ROLLNAME>",
       "<ROLLNAME>ZGEWEI</ROLLNAME>",
       "zshipitem.tabl.xml: table ZSHIPITEM, field GEWEI: data element ZGEWEI is neither in the files nor in the "
       "system"},
      {"included structure unknown", "zship.tabl.xml", "<PRECFIELD>ZSHIP_COST</PRECFIELD>",
       "<PRECFIELD>ZSHIP_COSTS</PRECFIELD>",
       "zship.tabl.xml: table ZSHIP, field .INCLUDE: structure ZSHIP_COSTS is neither in the files nor in the "
       "system"},
      {"an amount without its currency key", "zship_cost.tabl.xml", "<REFFIELD>WAERS</REFFIELD>", "",
       "zship_cost.tabl.xml: table ZSHIP_COST, field FREIGHT: a CURR field needs a reference field of type CUKY"},
      {"a quantity whose unit is no unit", "zshipitem.tabl.xml", "<REFFIELD>GEWEI</REFFIELD>",
       "<REFFIELD>MATNR</REFFIELD>",
       "zshipitem.tabl.xml: table ZSHIPITEM, field WEIGHT: its reference field ZSHIPITEM-MATNR is no UNIT field"},
      {"a text the code page lacks", "zshipitem.tabl.xml", "<DDTEXT>Shipment items</DDTEXT>",
       "<DDTEXT>Shipment items \xE2\x82\xAC</DDTEXT>",
       "zshipitem.tabl.xml: table ZSHIPITEM: the short text in language E has characters that the system's code "
       "page (Latin-1) lacks"},
      {"an object of the system's own dictionary", "zshipitem.tabl.xml", "<TABNAME>ZSHIPITEM</TABNAME>",
       "<TABNAME>DD03L</TABNAME>", "zshipitem.tabl.xml: table DD03L belongs to the system's own dictionary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = ExampleCopy();
    Edit(folder + "/" + c.file, c.from, c.to);
    const std::string before = ReadFile(system_);
    std::string error;
    EXPECT_FALSE(Import({folder}, error));
    EXPECT_EQ(error, folder + "/" + c.message);
    EXPECT_EQ(ReadFile(system_), before) << "the system file changed";
  }
}

TEST_F(OwnTablesTest, BadRowsStopTheLoadWithLineAndFieldAndStoreNothing) {
  ImportExample();
  struct Case {
    const char* name;
    const char* table;
    const char* csv;
    const char* message;  // the error, after the CSV file's path
  };
  const Case cases[] = {
      {"a field over its length", "ZSHIP", "SHIPID,CARRIER\nS-7,ok\nS-8,Thirty-one characters are too many\n",
       ", line 3, field CARRIER: 'Thirty-one characters are too many' is longer than 30 characters"},
      {"a bad date", "ZSHIP", "SHIPID,SHIPDATE\nS-7,2024-02-29\nS-8,2023-02-29\n",
       ", line 3, field SHIPDATE: '2023-02-29' is not a date (YYYYMMDD or YYYY-MM-DD)"},
      {"a bad time", "ZSHIPITEM", "SHIPID,ITEMNO,PACKEDAT\nS-7,1,24:00:00\n",
       ", line 2, field PACKEDAT: '24:00:00' is not a time (HHMMSS or HH:MM:SS)"},
      {"more decimals than the field has", "ZSHIP", "SHIPID,FREIGHT\nS-7,-1.50\nS-8,1.505\n",
       ", line 3, field FREIGHT: 1.505 does not fit 9 digits and 2 decimals"},
      {"a number for a NUMC field that is none", "ZSHIPITEM", "SHIPID,ITEMNO\nS-7,-1\n",
       ", line 2, field ITEMNO: '-1' is not a number of at most 4 digits"},
      {"a duplicate key within the file", "ZSHIPITEM", "SHIPID,ITEMNO\nS-7,1\nS-7,0001\n",
       ", line 3: duplicate key MANDT=100, SHIPID=S-7, ITEMNO=0001"},
      {"a duplicate key of a row stored before", "ZSHIP", "SHIPID\nS-7\nS-1\n",
       ", line 3: duplicate key MANDT=100, SHIPID=S-1"},
      {"an unknown column", "ZSHIP", "SHIPID,WEIGHT\nS-7,1\n",
       ", line 1: unknown column WEIGHT: ZSHIP has no such field"},
      {"a record with a field too many", "ZSHIP", "SHIPID,STATUS\nS-7,O\nS-8,O,x\n",
       ", line 3: 3 fields where the header has 2"},
      {"a quoted field that does not end", "ZSHIP", "SHIPID,CARRIER\nS-7,\"open\nS-8,x\n",
       ", line 2: a quoted field does not end"},
      {"a text the code page lacks", "ZSHIP", "SHIPID,CARRIER\nS-7,\xE2\x82\xAC""uro\n",
       ", line 2, field CARRIER: the text has characters that the system's code page (Latin-1) lacks"},
      {"a client column naming no client", "ZSHIP", "MANDT,SHIPID\n100,S-7\n300,S-8\n",
       ", line 3, field MANDT: no client 300 in the system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string csv = folder_.File("rows.csv");
    WriteFile(csv, c.csv);
    const std::string before = ReadFile(system_);
    std::string error;
    EXPECT_FALSE(Load(c.table, csv, error));
    EXPECT_EQ(error, csv + c.message);
    EXPECT_EQ(ReadFile(system_), before) << "the system file changed";
  }
}

TEST_F(OwnTablesTest, LoadTakesClientsQuotesAndFormsAsAUserWritesThem) {
  ImportExample();
  EXPECT_EQ(Sql(system_, "SELECT * FROM ZSHIP ORDER BY 1, 2"),
            (std::vector<std::string>{"100|S-1|20240105|D|Rhein, Main & Co|125.50|EUR",
                                      "100|S-2|20240212|O|Nord \"Express\"|80.00|CHF",
                                      "100|S-3|20240212|O|Schmidt Logistik|0.00|EUR"}));
  EXPECT_EQ(Sql(system_, "SELECT * FROM ZSHIPITEM ORDER BY 1, 2, 3"),
            (std::vector<std::string>{"100|S-1|0001|MAT-000001|12.500|KG|083000",
                                      "100|S-1|0002|MAT-000002|3.250|KG|091500",
                                      "100|S-2|0001|MAT-000099|40.000|KG|160530"}));

  // Another client: by --client, or by a client column; CR LF line ends, a
  // line break inside quotes, a sign in front, and the same keys as in 100.
  const std::string csv = folder_.File("more.csv");
  WriteFile(csv, "SHIPID,CARRIER,FREIGHT\r\nS-1,\"two\nlines\",-0.5\r\n");
  std::string error;
  ASSERT_TRUE(Load("ZSHIP", csv, error, LoadOptions{"200", false})) << error;
  WriteFile(csv, "shipid,mandt\nS-2,200\n");
  ASSERT_TRUE(Load("ZSHIP", csv, error)) << error;
  EXPECT_EQ(Sql(system_, "SELECT * FROM ZSHIP WHERE MANDT = '200' ORDER BY 2"),
            (std::vector<std::string>{"200|S-1|00000000||two\nlines|-0.50|", "200|S-2|00000000|||0.00|"}));

  // --replace empties the table first, every client.
  WriteFile(csv, "SHIPID\nS-9\n");
  ASSERT_TRUE(Load("ZSHIP", csv, error, LoadOptions{"", true})) << error;
  EXPECT_EQ(Sql(system_, "SELECT MANDT, SHIPID FROM ZSHIP"), (std::vector<std::string>{"100|S-9"}));
}

TEST_F(OwnTablesTest, ImportingAgainChangesTheTableAndKeepsItsRows) {
  ImportExample();
  const std::string folder = ExampleCopy();
  // CARRIER longer, a new field, FREIGHT with one decimal more: every row
  // keeps its values.
  Edit(folder + "/zship.tabl.xml", "<LENG>000030</LENG>", "<LENG>000040</LENG>");
  Edit(folder + "/zship.tabl.xml", "<FIELDNAME>CARRIER</FIELDNAME>",
       "<FIELDNAME>NOTE</FIELDNAME><DATATYPE>CHAR</DATATYPE><LENG>000005</LENG></DD03P>"
       "<DD03P><FIELDNAME>CARRIER</FIELDNAME>");
  Edit(folder + "/zfreight.dtel.xml", "<DECIMALS>000002</DECIMALS>", "<DECIMALS>000003</DECIMALS>");
  std::string error;
  ASSERT_TRUE(Import({folder}, error)) << error;
  EXPECT_EQ(Sql(system_, "SELECT * FROM ZSHIP ORDER BY 1, 2"),
            (std::vector<std::string>{"100|S-1|20240105|D||Rhein, Main & Co|125.500|EUR",
                                      "100|S-2|20240212|O||Nord \"Express\"|80.000|CHF",
                                      "100|S-3|20240212|O||Schmidt Logistik|0.000|EUR"}));

  struct Case {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    std::vector<std::string> paths;  // in the changed folder; empty: all of it
    const char* message;             // after the folder's path
  };
  const Case cases[] = {
      {"a shorter field would cut a value", "zship.tabl.xml", "<LENG>000040</LENG>", "<LENG>000010</LENG>", {},
       "/zship.tabl.xml: table ZSHIP, field CARRIER: the new type CHAR 10 would change the value 'Rhein, Main & "
       "Co' of the row MANDT=100, SHIPID=S-1"},
      {"fewer decimals would round an amount", "zfreight.dtel.xml", "<DECIMALS>000003</DECIMALS>",
       "<DECIMALS>000000</DECIMALS>", {},
       "/zship.tabl.xml: table ZSHIP, field FREIGHT: the new type CURR 11 would change the value '125.500' of the "
       "row MANDT=100, SHIPID=S-1"},
      {"a shorter key makes two rows one", "zshipitem.tabl.xml",
       "<FIELDNAME>ITEMNO</FIELDNAME>\n     <KEYFLAG>X</KEYFLAG>", "<FIELDNAME>ITEMNO</FIELDNAME>", {},
       "/zshipitem.tabl.xml: table ZSHIPITEM: with the new key, the rows MANDT=100, SHIPID=S-1, ITEMNO=0002 and "
       "another one would have the same key MANDT=100, SHIPID=S-1"},
      {"a changed data element that a table outside the files uses", "zweight.doma.xml",
       "<DECIMALS>000003</DECIMALS>", "<DECIMALS>000002</DECIMALS>", {"zweight.doma.xml", "zweight.dtel.xml"},
       "/zweight.dtel.xml: data element ZWEIGHT changes, and table ZSHIPITEM, which the files do not hold, uses "
       "it: import them together"},
      {"a changed structure that a table outside the files includes", "zship_cost.tabl.xml",
       "<ROLLNAME>WAERS</ROLLNAME>", "<ROLLNAME>WAERK</ROLLNAME>", {"zship_cost.tabl.xml"},
       "/zship_cost.tabl.xml: structure ZSHIP_COST changes, and table ZSHIP, which the files do not hold, uses "
       "it: import them together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(folder + "/" + c.file, c.from, c.to);
    std::vector<std::string> paths;
    for (const std::string& p : c.paths) paths.push_back(folder + "/" + p);
    if (paths.empty()) paths.push_back(folder);
    const std::string before = ReadFile(system_);
    EXPECT_FALSE(Import(paths, error));
    EXPECT_EQ(error, folder + c.message);
    EXPECT_EQ(ReadFile(system_), before) << "the system file changed";
    Edit(folder + "/" + c.file, c.to, c.from);
  }
}

}  // namespace
}  // namespace r3sim::testing
