// The demo system's dictionary: a small sales and materials landscape, a
// table of every internal type, a long-text table, a view, a pool and a
// cluster table, structures and the cluster database table ZKVRINDX.
#include <optional>
#include <string>
#include <vector>

#include "demo_parts.h"
#include "dictionary.h"

namespace r3sim::demo {

namespace {

FieldDefinition Client() { return KeyField("MANDT", "CLNT", 3, 0, "MANDT"); }

FieldDefinition Ref(FieldDefinition f, std::string table, std::string field) {
  f.reftable = std::move(table);
  f.reffield = std::move(field);
  return f;
}

// A table with its texts in English and German; an empty German text
// leaves the table with an English text only, as real systems often have.
TableDefinition Table(std::string name, std::string english, std::string german,
                      std::optional<std::string> group, std::vector<FieldDefinition> fields,
                      std::string tabclass = "TRANSP") {
  TableDefinition t;
  t.name = std::move(name);
  t.tabclass = std::move(tabclass);
  t.texts = {{"E", std::move(english)}};
  if (!german.empty()) t.texts.emplace_back("D", std::move(german));
  t.authGroup = std::move(group);
  t.fields = std::move(fields);
  return t;
}

struct ElementText {
  const char* rollname;
  const char* english;  // nullptr: the element has a German text only
  const char* german;
};

const ElementText kElementTexts[] = {
    {"MANDT", "Client", "Mandant"},
    {"MATNR", "Material number", "Materialnummer"},
    {"ERSDA", "Created on", "Angelegt am"},
    {"MTART", "Material type", "Materialart"},
    {"MATKL", "Material group", "Warengruppe"},
    {"MEINS", "Base unit of measure", "Basismengeneinheit"},
    {"BRGEW", "Gross weight", "Bruttogewicht"},
    {"NTGEW", "Net weight", "Nettogewicht"},
    {"GEWEI", "Weight unit", "Gewichtseinheit"},
    {"SPRAS", "Language key", "Sprachenschlüssel"},
    {"MAKTX", "Material description", "Materialkurztext"},
    {"WERKS_D", "Plant", "Werk"},
    {"NAME1", "Name", "Name"},
    {"ORT01", "City", "Ort"},
    {"LAND1", "Country key", "Länderschlüssel"},
    {"PSTLZ", "Postal code", "Postleitzahl"},
    {"KUNNR", "Customer number", "Kundennummer"},
    {"VBELN", "Sales document", "Verkaufsbeleg"},
    {"ERDAT", "Date on which the record was created", "Datum, an dem der Satz hinzugefügt wurde"},
    {"ERZET", "Entry time", "Uhrzeit der Erfassung"},
    {"AUART", "Sales document type", "Verkaufsbelegart"},
    {"NETWR", "Net value", "Nettowert"},
    {"WAERK", "Document currency", "Belegwährung"},
    {"POSNR", "Item", "Position"},
    {"KWMENG", "Order quantity", "Auftragsmenge"},
    {"VRKME", "Sales unit", "Verkaufsmengeneinheit"},
    {"ZKVR_ID", "Record number", "Satznummer"},
    {"ZKVR_CHAR", nullptr, "Zeichenfeld"},
    {"ZKVR_NUMC", nullptr, "Numerisches Textfeld"},
    {"ZKVR_DATS", nullptr, "Datumsfeld"},
    {"ZKVR_TIMS", nullptr, "Zeitfeld"},
    {"ZKVR_DEC", nullptr, "Gepackte Zahl"},
    {"ZKVR_INT4", nullptr, "Ganzzahl"},
    {"ZKVR_FLTP", nullptr, "Gleitpunktzahl"},
    {"ZKVR_RAW", nullptr, "Bytefolge"},
    {"ZKVR_INT1", nullptr, "Ein-Byte-Ganzzahl"},
    {"ZKVR_INT2", nullptr, "Zwei-Byte-Ganzzahl"},
    {"ZKVR_LTEXT", "Long text", "Langtext"},
    {"MSEHI", "Unit of measurement", "Maßeinheit"},
    {"MSEHT", "Unit text", "Maßeinheitentext"},
    {"BUKRS", "Company code", "Buchungskreis"},
    {"BELNR_D", "Accounting document", "Belegnummer"},
    {"GJAHR", "Fiscal year", "Geschäftsjahr"},
    {"BUZEI", "Line item", "Buchungszeile"},
    {"SHKZG", "Debit/credit indicator", "Soll/Haben-Kennzeichen"},
    {"DMBTR", "Amount in local currency", "Betrag in Hauswährung"},
    {"PSWSL", "Currency of the amount", "Währung des Betrags"},
    {"PERNR_D", "Personnel number", "Personalnummer"},
    {"ABKRS", "Payroll area", "Abrechnungskreis"},
    {"BEGDA", "Start date", "Beginndatum"},
    {"ENDDA", "End date", "Endedatum"},
    {"WAERS", "Currency key", "Währungsschlüssel"},
    {"ZKVR_STATUS", "Payroll status", "Abrechnungsstatus"},
    {"LGART", "Wage type", "Lohnart"},
    {"BETRG", "Amount", "Betrag"},
    {"ANZHL", "Number", "Anzahl"},
    {"ZKVR_BTEXT", "Wage type text", "Lohnartentext"},
    {"RELID", "Area", "Bereich"},
    {"SRTFD", "Cluster key", "Clusterschlüssel"},
    {"SRTF2", "Continuation line", "Folgesatz"},
    {"AEDAT", "Changed on", "Geändert am"},
    {"USERA", "Changed by", "Geändert von"},
    {"CLUSTR", "Length of the data line", "Länge der Datenzeile"},
    {"CLUSTD", "Cluster data", "Clusterdaten"},
    {"CURRDEC", "Number of decimal places", "Anzahl der Dezimalstellen"},
    {"ISOCD", "ISO currency code", "ISO-Währungscode"},
    {"ALTWR", "Alternative key", "Alternativschlüssel"},
};

std::vector<TableDefinition> Objects() {
  std::vector<TableDefinition> t;
  t.push_back(Table("MARA", "General material data", "Allgemeine Materialdaten", "MA",
                    {Client(), KeyField("MATNR", "CHAR", 18), Field("ERSDA", "DATS", 8), Field("MTART", "CHAR", 4),
                     Field("MATKL", "CHAR", 9), Field("MEINS", "UNIT", 3),
                     Ref(Field("BRGEW", "QUAN", 13, 3), "MARA", "GEWEI"),
                     Ref(Field("NTGEW", "QUAN", 13, 3), "MARA", "GEWEI"), Field("GEWEI", "UNIT", 3, 0, false, "GEWEI")}));
  t.push_back(Table("MAKT", "Material descriptions", "Materialkurztexte", "MA",
                    {Client(), KeyField("MATNR", "CHAR", 18), KeyField("SPRAS", "LANG", 1),
                     Field("MAKTX", "CHAR", 40)}));
  TableDefinition plants = Table("T001W", "Plants/branches", "Werke/Niederlassungen", std::nullopt,
                                 {Client(), KeyField("WERKS", "CHAR", 4, 0, "WERKS_D"), Field("NAME1", "CHAR", 30),
                                  Field("ORT01", "CHAR", 25), Field("LAND1", "CHAR", 3)});
  t.push_back(plants);
  t.push_back(Table("KNA1", "General data in customer master", "Kundenstamm (allgemeiner Teil)", "VC",
                    {Client(), KeyField("KUNNR", "CHAR", 10), Field("NAME1", "CHAR", 35), Field("ORT01", "CHAR", 35),
                     Field("PSTLZ", "CHAR", 10), Field("LAND1", "CHAR", 3)}));
  t.push_back(Table("VBAK", "Sales document: header data", "Verkaufsbeleg: Kopfdaten", "VA",
                    {Client(), KeyField("VBELN", "CHAR", 10), Field("ERDAT", "DATS", 8), Field("ERZET", "TIMS", 6),
                     Field("AUART", "CHAR", 4), Field("KUNNR", "CHAR", 10),
                     Ref(Field("NETWR", "CURR", 15, 2), "VBAK", "WAERK"), Field("WAERK", "CUKY", 5)}));
  t.push_back(Table("VBAP", "Sales document: item data", "Verkaufsbeleg: Positionsdaten", "VA",
                    {Client(), KeyField("VBELN", "CHAR", 10), KeyField("POSNR", "NUMC", 6), Field("MATNR", "CHAR", 18),
                     Field("WERKS", "CHAR", 4, 0, false, "WERKS_D"),
                     Ref(Field("KWMENG", "QUAN", 15, 3), "VBAP", "VRKME"), Field("VRKME", "UNIT", 3),
                     Ref(Field("NETWR", "CURR", 15, 2), "VBAP", "WAERK"), Field("WAERK", "CUKY", 5)}));
  t.push_back(Table("ZKVR_TYPES", "One field of every internal type", "Ein Feld jedes internen Typs", "ZK",
                    {Client(), KeyField("ID", "NUMC", 4, 0, "ZKVR_ID"),
                     Field("F_CHAR", "CHAR", 10, 0, false, "ZKVR_CHAR"),
                     Field("F_NUMC", "NUMC", 8, 0, false, "ZKVR_NUMC"),
                     Field("F_DATS", "DATS", 8, 0, false, "ZKVR_DATS"),
                     Field("F_TIMS", "TIMS", 6, 0, false, "ZKVR_TIMS"),
                     Field("F_DEC", "DEC", 15, 2, false, "ZKVR_DEC"),
                     Field("F_INT4", "INT4", 10, 0, false, "ZKVR_INT4"),
                     Field("F_FLTP", "FLTP", 16, 16, false, "ZKVR_FLTP"),
                     Field("F_RAW", "RAW", 4, 0, false, "ZKVR_RAW"),
                     Field("F_INT1", "INT1", 3, 0, false, "ZKVR_INT1"),
                     Field("F_INT2", "INT2", 5, 0, false, "ZKVR_INT2")}));
  t.push_back(Table("ZKVR_LTEXT", "Long texts", "Langtexte", "ZK",
                    {Client(), KeyField("ID", "NUMC", 4, 0, "ZKVR_ID"),
                     Field("TXTLEN", "INT2", 5, 0, false, "ZKVR_NOTEXT"),
                     Field("LTEXT", "LCHR", 5000, 0, false, "ZKVR_LTEXT")}));

  // Currencies, with texts in English only. TCURX lists the currencies
  // whose amounts have other than two decimals.
  t.push_back(Table("TCURC", "Currency codes", "", std::nullopt,
                    {Client(), KeyField("WAERS", "CUKY", 5), Field("ISOCD", "CHAR", 3), Field("ALTWR", "NUMC", 3)}));
  t.push_back(Table("TCURX", "Decimal places in currencies", "", std::nullopt,
                    {KeyField("CURRKEY", "CUKY", 5, 0, "WAERS"), Field("CURRDEC", "INT1", 3)}));

  TableDefinition view = Table("ZKVR_MATV", "Materials with descriptions", "Materialien mit Kurztexten", "MA",
                               {Client(), KeyField("MATNR", "CHAR", 18), KeyField("SPRAS", "LANG", 1),
                                Field("MAKTX", "CHAR", 40), Field("MTART", "CHAR", 4), Field("MATKL", "CHAR", 9)},
                               "VIEW");
  view.viewclass = "D";
  view.viewQuery =
      "SELECT M.MANDT, M.MATNR, T.SPRAS, T.MAKTX, M.MTART, M.MATKL FROM MARA M "
      "JOIN MAKT T ON T.MANDT = M.MANDT AND T.MATNR = M.MATNR";
  t.push_back(view);

  TableDefinition pool = Table("ZKVR_UNITT", "Unit of measure texts", "Maßeinheitentexte", "",
                               {Client(), KeyField("SPRAS", "LANG", 1), KeyField("MSEHI", "UNIT", 3),
                                Field("MSEHT", "CHAR", 10)},
                               "POOL");
  pool.sqltab = "ZKVRPOOL";
  t.push_back(pool);

  TableDefinition cluster = Table("BSEG", "Accounting document segment", "Belegsegment Buchhaltung", "FA",
                                  {Client(), KeyField("BUKRS", "CHAR", 4), KeyField("BELNR", "CHAR", 10, 0, "BELNR_D"),
                                   KeyField("GJAHR", "NUMC", 4), KeyField("BUZEI", "NUMC", 3),
                                   Field("SHKZG", "CHAR", 1), Ref(Field("DMBTR", "CURR", 13, 2), "BSEG", "PSWSL"),
                                   Field("PSWSL", "CUKY", 5), Field("KUNNR", "CHAR", 10)},
                                  "CLUSTER");
  cluster.sqltab = "RFBLG";
  t.push_back(cluster);

  t.push_back(Table("ZKVRINDX", "Payroll results (cluster database)", "Abrechnungsergebnisse (Clusterdatenbank)",
                    "ZK",
                    {Client(), KeyField("RELID", "CHAR", 2), KeyField("SRTFD", "CHAR", 40),
                     KeyField("SRTF2", "INT4", 10), Field("AEDAT", "DATS", 8), Field("USERA", "CHAR", 12),
                     Field("CLUSTR", "INT2", 5), Field("CLUSTD", "LRAW", 2886)}));

  t.push_back(Table("ZPAY_HEADER", "Payroll result header", "Kopf des Abrechnungsergebnisses", std::nullopt,
                    {Field("PERNR", "NUMC", 8, 0, false, "PERNR_D"), Field("ABKRS", "CHAR", 2),
                     Field("BEGDA", "DATS", 8), Field("ENDDA", "DATS", 8), Field("WAERS", "CUKY", 5),
                     Field("STATUS", "CHAR", 1, 0, false, "ZKVR_STATUS")},
                    "INTTAB"));
  t.push_back(Table("ZPAY_RESULT", "Payroll result line", "Zeile des Abrechnungsergebnisses", std::nullopt,
                    {Field("LGART", "CHAR", 4), Ref(Field("BETRG", "CURR", 15, 2), "ZPAY_RESULT", "WAERS"),
                     Field("WAERS", "CUKY", 5), Field("ANZHL", "DEC", 7, 2),
                     Field("BTEXT", "CHAR", 25, 0, false, "ZKVR_BTEXT")},
                    "INTTAB"));

  TableDefinition draft = Table("ZKVR_DRAFT", "Table not yet activated", "Noch nicht aktivierte Tabelle", "ZK",
                                {Client(), KeyField("ID", "NUMC", 4, 0, "ZKVR_ID"), Field("F_CHAR", "CHAR", 10)});
  draft.active = false;
  t.push_back(draft);
  return t;
}

}  // namespace

void DefineObjects(Database& db) {
  for (const TableDefinition& t : Objects()) DefineTable(db, t);
  for (const ElementText& e : kElementTexts) {
    if (e.english) DefineDataElementText(db, e.rollname, "E", e.english);
    DefineDataElementText(db, e.rollname, "D", e.german);
  }
  db.Exec(
      "INSERT INTO TFDIR (FUNCNAME, PNAME, INCLUDE, FMODE) VALUES "
      "('RFC_GET_STRUCTURE_DEFINITION', 'SAPLRFC1', '01', 'R'),"
      "('RFCPING', 'SAPLSRFC', '01', 'R'),"
      "('Z_KVR_FETCH_DATA', 'SAPLZKVR', '01', 'R')");
}

}  // namespace r3sim::demo
