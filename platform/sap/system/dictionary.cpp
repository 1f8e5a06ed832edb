// Reading and defining dictionary objects.
#include "dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "field_types.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::DictStructure;

std::string Numc(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return digits;
}

int ParseNumber(const std::string& text) {
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void CreateSqlObject(Database& db, const TableDefinition& table) {
  if (!table.active || table.tabclass == "INTTAB") return;
  std::string columns;
  std::string keys;
  for (const FieldDefinition& def : table.fields) {
    if (IsIncludeMarker(def)) continue;
    if (!columns.empty()) columns += ", ";
    columns += QuoteIdentifier(def.field.name);
    if (table.tabclass == "VIEW") continue;
    columns += " " + SqlColumnDeclaration(def.field);
    if (def.field.keyflag) {
      if (!keys.empty()) keys += ", ";
      keys += QuoteIdentifier(def.field.name);
    }
  }
  if (table.tabclass == "VIEW") {
    db.Exec("CREATE VIEW " + QuoteIdentifier(table.name) + " (" + columns + ") AS " + table.viewQuery);
    return;
  }
  if (!keys.empty()) columns += ", PRIMARY KEY (" + keys + ")";
  db.Exec("CREATE TABLE " + QuoteIdentifier(table.name) + " (" + columns + ")");
}

void DescribeTable(Database& db, const TableDefinition& table) {
  const std::string local = table.active ? "A" : "N";
  auto first = std::find_if(table.fields.begin(), table.fields.end(),
                            [](const FieldDefinition& def) { return !IsIncludeMarker(def); });
  bool clientDependent = first != table.fields.end() && first->field.datatype == "CLNT";
  Statement dd02l = db.Prepare(
      "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS, SQLTAB, CLIDEP, CONTFLAG, VIEWCLASS, "
      "AS4USER, AS4DATE, AS4TIME) VALUES (?, ?, '0000', ?, ?, ?, ?, ?, 'R3SIM', '20240101', '120000')");
  dd02l.BindText(1, table.name);
  dd02l.BindText(2, local);
  dd02l.BindText(3, table.tabclass);
  dd02l.BindText(4, table.sqltab);
  dd02l.BindText(5, clientDependent ? "X" : "");
  dd02l.BindText(6, table.contflag);
  dd02l.BindText(7, table.viewclass);
  dd02l.Step();

  Statement dd02t = db.Prepare(
      "INSERT INTO DD02T (TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) VALUES (?, ?, ?, '0000', ?)");
  for (const auto& [language, text] : table.texts) {
    dd02t.Reset();
    dd02t.BindText(1, table.name);
    dd02t.BindText(2, language);
    dd02t.BindText(3, local);
    dd02t.BindText(4, text);
    dd02t.Step();
  }

  Statement dd03l = db.Prepare(
      "INSERT INTO DD03L (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, ROLLNAME, INTTYPE, "
      "INTLEN, REFTABLE, REFFIELD, PRECFIELD, \"NOTNULL\", DATATYPE, LENG, DECIMALS, DOMNAME) "
      "VALUES (?, ?, ?, '0000', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  int position = 0;
  for (const FieldDefinition& def : table.fields) {
    const DictField& f = def.field;
    dd03l.Reset();
    dd03l.BindText(1, table.name);
    dd03l.BindText(2, f.name);
    dd03l.BindText(3, local);
    dd03l.BindText(4, Numc(++position, 4));
    dd03l.BindText(5, f.keyflag ? "X" : "");
    dd03l.BindText(6, f.rollname);
    dd03l.BindText(7, IsIncludeMarker(def) ? std::string() : std::string(1, f.inttype));
    dd03l.BindText(8, Numc(f.intlen, 6));
    dd03l.BindText(9, def.reftable);
    dd03l.BindText(10, def.reffield);
    dd03l.BindText(11, def.precfield);
    dd03l.BindText(12, f.keyflag ? "X" : "");
    dd03l.BindText(13, f.datatype);
    dd03l.BindText(14, Numc(f.leng, 6));
    dd03l.BindText(15, Numc(f.decimals, 6));
    dd03l.BindText(16, def.domname);
    dd03l.Step();
  }

  Statement element = db.Prepare(
      "INSERT OR IGNORE INTO DD04L (ROLLNAME, AS4LOCAL, AS4VERS, DOMNAME, REFKIND, DATATYPE, LENG, DECIMALS) "
      "VALUES (?, 'A', '0000', ?, ?, ?, ?, ?)");
  Statement domain = db.Prepare(
      "INSERT OR IGNORE INTO DD01L (DOMNAME, AS4LOCAL, AS4VERS, DATATYPE, LENG, OUTPUTLEN, DECIMALS) "
      "VALUES (?, 'A', '0000', ?, ?, ?, ?)");
  for (const FieldDefinition& def : table.fields) {
    const DictField& f = def.field;
    if (IsIncludeMarker(def) || f.rollname.empty() || !table.active) continue;
    const std::string& domname = def.domname;
    element.Reset();
    element.BindText(1, f.rollname);
    element.BindText(2, domname);
    element.BindText(3, domname.empty() ? "" : "D");
    element.BindText(4, f.datatype);
    element.BindText(5, Numc(f.leng, 6));
    element.BindText(6, Numc(f.decimals, 6));
    element.Step();
    if (domname.empty()) continue;
    domain.Reset();
    domain.BindText(1, domname);
    domain.BindText(2, f.datatype);
    domain.BindText(3, Numc(f.leng, 6));
    domain.BindText(4, Numc(f.leng, 6));
    domain.BindText(5, Numc(f.decimals, 6));
    domain.Step();
  }

  if (table.authGroup) {
    Statement tddat = db.Prepare("INSERT INTO TDDAT (TABNAME, CCLASS) VALUES (?, ?)");
    tddat.BindText(1, table.name);
    tddat.BindText(2, *table.authGroup);
    tddat.Step();
  }
}

FieldDefinition C(std::string name, int leng, bool key = false) { return Field(std::move(name), "CHAR", leng, 0, key); }
FieldDefinition N(std::string name, int leng, bool key = false) { return Field(std::move(name), "NUMC", leng, 0, key); }
FieldDefinition L(std::string name, bool key = false) { return Field(std::move(name), "LANG", 1, 0, key); }

TableDefinition Dictionary(std::string name, std::string text, std::vector<FieldDefinition> fields,
                           std::string tabclass = "TRANSP") {
  TableDefinition t;
  t.name = std::move(name);
  t.tabclass = std::move(tabclass);
  t.texts = {{"E", text}, {"D", text}};
  t.contflag = "S";
  t.authGroup = "SS";
  t.fields = std::move(fields);
  if (t.tabclass == "INTTAB") t.authGroup.reset();
  return t;
}

std::vector<TableDefinition> DictionaryObjects() {
  std::vector<TableDefinition> objects;
  objects.push_back(Dictionary("DD01L", "Domains",
                               {C("DOMNAME", 30, true), C("AS4LOCAL", 1, true), N("AS4VERS", 4, true),
                                C("DATATYPE", 4), N("LENG", 6), N("OUTPUTLEN", 6), N("DECIMALS", 6),
                                C("LOWERCASE", 1), C("SIGNFLAG", 1), C("VALEXI", 1)}));
  objects.push_back(Dictionary("DD01T", "R/3 DD: domain texts",
                               {C("DOMNAME", 30, true), L("DDLANGUAGE", true), C("AS4LOCAL", 1, true),
                                N("AS4VERS", 4, true), C("DDTEXT", 60)}));
  objects.push_back(Dictionary("DD02L", "R/3 DD: SAP tables",
                               {C("TABNAME", 30, true), C("AS4LOCAL", 1, true), N("AS4VERS", 4, true),
                                C("TABCLASS", 8), C("SQLTAB", 30), C("CLIDEP", 1), C("LANGDEP", 1),
                                C("BUFFERED", 1), C("MAINFLAG", 1), C("CONTFLAG", 1), C("VIEWCLASS", 1),
                                C("AS4USER", 12), Field("AS4DATE", "DATS", 8), Field("AS4TIME", "TIMS", 6)}));
  objects.push_back(Dictionary("DD02T", "R/3 DD: SAP table texts",
                               {C("TABNAME", 30, true), L("DDLANGUAGE", true), C("AS4LOCAL", 1, true),
                                N("AS4VERS", 4, true), C("DDTEXT", 60)}));
  objects.push_back(Dictionary("DD03L", "Table fields",
                               {C("TABNAME", 30, true), C("FIELDNAME", 30, true), C("AS4LOCAL", 1, true),
                                N("AS4VERS", 4, true), N("POSITION", 4, true), C("KEYFLAG", 1), C("MANDATORY", 1),
                                C("ROLLNAME", 30), C("CHECKTABLE", 30), N("ADMINFIELD", 1), C("INTTYPE", 1),
                                N("INTLEN", 6), C("REFTABLE", 30), C("REFFIELD", 30), C("PRECFIELD", 30),
                                C("NOTNULL", 1), C("DATATYPE", 4), N("LENG", 6), N("DECIMALS", 6),
                                C("DOMNAME", 30)}));
  objects.push_back(Dictionary("DD04L", "Data elements",
                               {C("ROLLNAME", 30, true), C("AS4LOCAL", 1, true), N("AS4VERS", 4, true),
                                C("DOMNAME", 30), C("REFKIND", 1), C("DATATYPE", 4), N("LENG", 6),
                                N("DECIMALS", 6)}));
  objects.push_back(Dictionary("DD04T", "R/3 DD: Data element texts",
                               {C("ROLLNAME", 30, true), L("DDLANGUAGE", true), C("AS4LOCAL", 1, true),
                                N("AS4VERS", 4, true), C("DDTEXT", 60), C("REPTEXT", 55), C("SCRTEXT_S", 10),
                                C("SCRTEXT_M", 20), C("SCRTEXT_L", 40)}));
  objects.push_back(Dictionary("DD07L", "R/3 DD: values for the domains",
                               {C("DOMNAME", 30, true), C("AS4LOCAL", 1, true), N("VALPOS", 4, true),
                                N("AS4VERS", 4, true), C("DOMVALUE_L", 10), C("DOMVALUE_H", 10)}));
  objects.push_back(Dictionary("DD07T", "DD: texts for domain fixed values",
                               {C("DOMNAME", 30, true), L("DDLANGUAGE", true), C("AS4LOCAL", 1, true),
                                N("VALPOS", 4, true), N("AS4VERS", 4, true), C("DDTEXT", 60)}));
  objects.push_back(Dictionary("TDDAT", "Maintenance areas for tables", {C("TABNAME", 30, true), C("CCLASS", 4)}));
  objects.push_back(Dictionary("TFDIR", "Function module",
                               {C("FUNCNAME", 30, true), C("PNAME", 40), N("INCLUDE", 2), C("FMODE", 1)}));

  TableDefinition dd02v = Dictionary("DD02V", "Generated table for view DD02V",
                                     {C("TABNAME", 30, true), L("DDLANGUAGE", true), C("TABCLASS", 8),
                                      C("SQLTAB", 30), C("CLIDEP", 1), C("LANGDEP", 1), C("DDTEXT", 60),
                                      C("MAINFLAG", 1), C("CONTFLAG", 1), C("VIEWCLASS", 1)},
                                     "VIEW");
  dd02v.viewclass = "D";
  dd02v.viewQuery =
      "SELECT L.TABNAME, T.DDLANGUAGE, L.TABCLASS, L.SQLTAB, L.CLIDEP, L.LANGDEP, T.DDTEXT, L.MAINFLAG, "
      "L.CONTFLAG, L.VIEWCLASS FROM DD02L L JOIN DD02T T ON T.TABNAME = L.TABNAME "
      "AND T.AS4LOCAL = L.AS4LOCAL AND T.AS4VERS = L.AS4VERS WHERE L.AS4LOCAL = 'A'";
  objects.push_back(dd02v);

  TableDefinition clustdata = Dictionary(
      "ZCLUSTDATA", "Reportable pieces of ABAP data clusters",
      {C("DISPNAME", 30, true), C("DBNAME", 30), C("RELID", 2), C("PIECENAME", 30), C("PIECECLASS", 1),
       C("REFTAB", 30), C("REFFIELD", 30), C("INTTYPE", 1), N("INTLEN", 6)});
  clustdata.contflag = "C";
  clustdata.authGroup.reset();
  objects.push_back(clustdata);
  TableDefinition clustkey = Dictionary(
      "ZCLUSTKEY", "Key fields of ABAP data clusters",
      {C("DBNAME", 30, true), C("RELID", 2, true), N("KEYNUM", 2, true), C("KEYNAME", 30), C("REFTABNAME", 30),
       C("FIELDNAME", 30), C("INTTYPE", 1), N("INTLEN", 6)});
  clustkey.contflag = "C";
  clustkey.authGroup.reset();
  objects.push_back(clustkey);

  objects.push_back(Dictionary(
      "DFIES", "DD interface: table fields for DDIF_FIELDINFO_GET",
      {C("TABNAME", 30), C("FIELDNAME", 30), L("LANGU"), N("POSITION", 4), N("OFFSET", 6), C("DOMNAME", 30),
       C("ROLLNAME", 30), C("CHECKTABLE", 30), N("LENG", 6), N("INTLEN", 6), N("OUTPUTLEN", 6),
       N("DECIMALS", 6), C("DATATYPE", 4), C("INTTYPE", 1), C("REFTABLE", 30), C("REFFIELD", 30),
       C("PRECFIELD", 30), C("AUTHORID", 3), C("MEMORYID", 20), C("LOGFLAG", 1), C("MASK", 20),
       N("MASKLEN", 4), C("CONVEXIT", 5), N("HEADLEN", 2), N("SCRLEN1", 2), N("SCRLEN2", 2), N("SCRLEN3", 2),
       C("FIELDTEXT", 60), C("REPTEXT", 55), C("SCRTEXT_S", 10), C("SCRTEXT_M", 20), C("SCRTEXT_L", 40),
       C("KEYFLAG", 1), C("LOWERCASE", 1), C("MAC", 1), C("GENKEY", 1), C("NOFORKEY", 1), C("VALEXI", 1),
       C("NOAUXCHEK", 1), C("SIGN", 1), C("DYNPFLD", 1), C("F4AVAILABL", 1), C("COMPTYPE", 1)},
      "INTTAB"));
  objects.push_back(Dictionary("RFC_FIELDS", "Fields of a structure for RFC",
                               {C("TABNAME", 30), C("FIELDNAME", 30), Field("POSITION", "INT4", 10),
                                Field("OFFSET", "INT4", 10), Field("INTLENGTH", "INT4", 10),
                                Field("DECIMALS", "INT4", 10), C("EXID", 1)},
                               "INTTAB"));
  objects.push_back(Dictionary("ZQDTAB1024", "Output line of generated report programs", {C("TEXT", 1024)},
                               "INTTAB"));
  return objects;
}

}  // namespace

bool IsIncludeMarker(const FieldDefinition& def) { return !def.field.name.empty() && def.field.name[0] == '.'; }

bool IsDictionaryObject(const std::string& name) {
  static const std::vector<TableDefinition> objects = DictionaryObjects();
  return std::any_of(objects.begin(), objects.end(), [&](const TableDefinition& t) { return t.name == name; });
}

FieldDefinition Field(std::string name, std::string datatype, int leng, int decimals, bool key,
                      std::string rollname) {
  if (rollname.empty()) rollname = name;
  std::string domname = rollname;
  return FieldDefinition{MakeField(std::move(name), std::move(datatype), leng, decimals, std::move(rollname), key),
                         "", "", std::move(domname), ""};
}

FieldDefinition KeyField(std::string name, std::string datatype, int leng, int decimals, std::string rollname) {
  return Field(std::move(name), std::move(datatype), leng, decimals, true, std::move(rollname));
}

void DefineTable(Database& db, const TableDefinition& table) {
  CreateSqlObject(db, table);
  DescribeTable(db, table);
}

void DefineDataElementText(Database& db, const std::string& rollname, const std::string& language,
                           const std::string& text) {
  Statement s = db.Prepare(
      "INSERT OR REPLACE INTO DD04T (ROLLNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT, REPTEXT, SCRTEXT_S, "
      "SCRTEXT_M, SCRTEXT_L) VALUES (?, ?, 'A', '0000', ?, ?, ?, ?, ?)");
  s.BindText(1, rollname);
  s.BindText(2, language);
  s.BindText(3, text);
  s.BindText(4, text.substr(0, 55));
  s.BindText(5, text.substr(0, 10));
  s.BindText(6, text.substr(0, 20));
  s.BindText(7, text.substr(0, 40));
  s.Step();
}

void CreateDictionary(Database& db) {
  std::vector<TableDefinition> objects = DictionaryObjects();
  for (const TableDefinition& t : objects) CreateSqlObject(db, t);
  for (const TableDefinition& t : objects) DescribeTable(db, t);
}

std::optional<DictStructure> ReadStructure(Database& db, const std::string& name) {
  Statement head = db.Prepare(
      "SELECT TABCLASS, AS4VERS FROM DD02L WHERE TABNAME = ? AND AS4LOCAL = 'A' ORDER BY AS4VERS DESC LIMIT 1");
  head.BindText(1, name);
  if (!head.Step()) return std::nullopt;
  DictStructure s;
  s.name = name;
  s.tabclass = TrimRight(head.Text(0));
  std::string version = head.Text(1);

  Statement fields = db.Prepare(
      "SELECT FIELDNAME, KEYFLAG, ROLLNAME, INTTYPE, INTLEN, DATATYPE, LENG, DECIMALS FROM DD03L "
      "WHERE TABNAME = ? AND AS4LOCAL = 'A' AND AS4VERS = ? ORDER BY POSITION");
  fields.BindText(1, name);
  fields.BindText(2, version);
  while (fields.Step()) {
    std::string fieldname = TrimRight(fields.Text(0));
    if (fieldname.empty() || fieldname[0] == '.') continue;  // .INCLUDE and .APPEND markers
    std::string datatype = TrimRight(fields.Text(5));
    int leng = ParseNumber(fields.Text(6));
    int decimals = ParseNumber(fields.Text(7));
    DictField f;
    try {
      f = MakeField(fieldname, datatype, leng, decimals);
    } catch (const std::invalid_argument&) {
      f.name = fieldname;
      f.datatype = datatype;
      f.leng = leng;
      f.decimals = decimals;
      f.intlen = leng;
    }
    // Entries written by hand may leave INTTYPE and INTLEN blank; the
    // data type then decides.
    std::string inttype = fields.Text(3);
    if (!inttype.empty() && inttype[0] != ' ') f.inttype = inttype[0];
    int intlen = ParseNumber(fields.Text(4));
    if (intlen > 0) f.intlen = intlen;
    f.keyflag = TrimRight(fields.Text(1)) == "X";
    f.rollname = TrimRight(fields.Text(2));
    s.fields.push_back(std::move(f));
  }
  s.clientDependent = !s.fields.empty() && s.fields.front().datatype == "CLNT";
  return s;
}

std::vector<int> FieldOffsets(const std::vector<DictField>& fields, int& totalLength) {
  std::vector<int> offsets;
  int offset = 0;
  int strictest = 1;
  for (const DictField& f : fields) {
    int align = FieldAlignment(f.inttype);
    strictest = std::max(strictest, align);
    offset = (offset + align - 1) / align * align;
    offsets.push_back(offset);
    offset += f.intlen;
  }
  totalLength = (offset + strictest - 1) / strictest * strictest;
  return offsets;
}

}  // namespace r3sim
