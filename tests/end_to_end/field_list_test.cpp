// The field-list programs of tables and of ABAP data clusters on the demo
// system: the header values, five values per field, and the exceptions for
// objects that do not exist.
#include <gtest/gtest.h>

#include "demo_link.h"

namespace sim_e2e {
namespace {

using Texts = std::vector<std::string>;

struct FieldListCase {
  const char* name;
  Logon logon;
  const char* object;
  Texts header;  // the header values, one per element
  Texts fields;  // name|text|type|internal length|offset (the literal 0 for clusters)
};

void ExpectFieldList(const ProgramResult& result, const FieldListCase& c) {
  ASSERT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
  ASSERT_GE(result.values.size(), c.header.size());
  EXPECT_EQ(Texts(result.values.begin(), result.values.begin() + static_cast<long>(c.header.size())), c.header);
  EXPECT_EQ(Records(result.values, c.header.size(), 5), c.fields);
}

TEST(TableFieldList, ClassClientMarkAndFiveValuesPerField) {
  const FieldListCase cases[] = {
      {"transparent client table", kDemo, "MARA", {"TRANSP", "X"},
       {"MANDT|Client|C|3|0", "MATNR|Material number|C|18|3", "ERSDA|Created on|D|8|21",
        "MTART|Material type|C|4|29", "MATKL|Material group|C|9|33", "MEINS|Base unit of measure|C|3|42",
        "BRGEW|Gross weight|P|7|45", "NTGEW|Net weight|P|7|52", "GEWEI|Weight unit|C|3|59"}},
      {"German texts", kDemoGerman, "KNA1", {"TRANSP", "X"},
       {"MANDT|Mandant|C|3|0", "KUNNR|Kundennummer|C|10|3", "NAME1|Name|C|35|13", "ORT01|Ort|C|35|48",
        "PSTLZ|Postleitzahl|C|10|83", "LAND1|L\xE4nderschl\xFCssel|C|3|93"}},  // Latin-1 bytes
      {"currency amounts typed $", kDemo, "VBAK", {"TRANSP", "X"},
       {"MANDT|Client|C|3|0", "VBELN|Sales document|C|10|3",
        "ERDAT|Date on which the record was created|D|8|13", "ERZET|Entry time|T|6|21",
        "AUART|Sales document type|C|4|27", "KUNNR|Customer number|C|10|31", "NETWR|Net value|$|8|41",
        "WAERK|Document currency|C|5|49"}},
      {"every internal type; texts only in German", kDemo, "ZKVR_TYPES", {"TRANSP", "X"},
       {"MANDT|Client|C|3|0", "ID|Record number|N|4|3", "F_CHAR|Zeichenfeld|C|10|7",
        "F_NUMC|Numerisches Textfeld|N|8|17", "F_DATS|Datumsfeld|D|8|25", "F_TIMS|Zeitfeld|T|6|33",
        "F_DEC|Gepackte Zahl|P|8|39", "F_INT4|Ganzzahl|I|4|48", "F_FLTP|Gleitpunktzahl|F|8|56",
        "F_RAW|Bytefolge|X|4|64", "F_INT1|Ein-Byte-Ganzzahl|b|1|68", "F_INT2|Zwei-Byte-Ganzzahl|s|2|70"}},
      {"a field without any text is described by its name", kDemo, "ZKVR_LTEXT", {"TRANSP", "X"},
       {"MANDT|Client|C|3|0", "ID|Record number|N|4|3", "TXTLEN|TXTLEN|s|2|8", "LTEXT|Long text|C|5000|10"}},
      {"database view", kDemo, "ZKVR_MATV", {"VIEW", "X"},
       {"MANDT|Client|C|3|0", "MATNR|Material number|C|18|3", "SPRAS|Language key|C|1|21",
        "MAKTX|Material description|C|40|22", "MTART|Material type|C|4|62", "MATKL|Material group|C|9|66"}},
      {"pool table", kDemo, "ZKVR_UNITT", {"POOL", "X"},
       {"MANDT|Client|C|3|0", "SPRAS|Language key|C|1|3", "MSEHI|Unit of measurement|C|3|4",
        "MSEHT|Unit text|C|10|7"}},
      {"cluster table", kDemo, "BSEG", {"CLUSTER", "X"},
       {"MANDT|Client|C|3|0", "BUKRS|Company code|C|4|3", "BELNR|Accounting document|C|10|7",
        "GJAHR|Fiscal year|N|4|17", "BUZEI|Line item|N|3|21", "SHKZG|Debit/credit indicator|C|1|24",
        "DMBTR|Amount in local currency|$|7|25", "PSWSL|Currency of the amount|C|5|32",
        "KUNNR|Customer number|C|10|37"}},
      {"structure without client", kDemo, "ZPAY_HEADER", {"INTTAB", ""},
       {"PERNR|Personnel number|N|8|0", "ABKRS|Payroll area|C|2|8", "BEGDA|Start date|D|8|10",
        "ENDDA|End date|D|8|18", "WAERS|Currency key|C|5|26", "STATUS|Payroll status|C|1|31"}},
  };
  for (const FieldListCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFieldList(RunProgram(c.logon, TableFieldListProgram(c.object)), c);
  }
}

TEST(TableFieldList, TablesThatAreNotActiveAreNotFound) {
  for (const char* table : {"ZNOTHERE", "ZKVR_DRAFT", "MARA' OR TABNAME NE '"}) {
    SCOPED_TRACE(table);
    ProgramResult result = RunProgram(kDemo, TableFieldListProgram(table));
    EXPECT_EQ(result.rc, RFC_EXCEPTION);
    EXPECT_EQ(result.exception, "KVR_OBJECT_NOT_FOUND");
  }
}

TEST(ClusterFieldList, HeaderKeysAndFieldsByPieceClass) {
  const Texts keys = {"PERNR|Personnel number|N|000008|0", "SEQNR||N|000005|0"};
  auto withKeys = [&keys](Texts fields) {
    Texts all = keys;
    all.insert(all.end(), fields.begin(), fields.end());
    return all;
  };
  const FieldListCase cases[] = {
      {"table piece", kDemo, "PAYROLL_RESULTS", {"ZKVRINDX", "PY", "RT", "T", "ZPAY_RESULT", "", "2"},
       withKeys({"LGART|Wage type|C|000004|0", "BETRG|Amount|$|000008|0", "WAERS|Currency key|C|000005|0",
                 "ANZHL|Number|P|000004|0", "BTEXT|Wage type text|C|000025|0"})},
      {"structure piece, German", kDemoGerman, "PAYROLL_HEADER",
       {"ZKVRINDX", "PY", "HEADER", "S", "ZPAY_HEADER", "", "2"},
       {"PERNR|Personalnummer|N|000008|0", "SEQNR||N|000005|0", "PERNR|Personalnummer|N|000008|0",
        "ABKRS|Abrechnungskreis|C|000002|0", "BEGDA|Beginndatum|D|000008|0", "ENDDA|Endedatum|D|000008|0",
        "WAERS|W\xE4hrungsschl\xFCssel|C|000005|0", "STATUS|Abrechnungsstatus|C|000001|0"}},
      {"field piece with reference field", kDemo, "PAYROLL_CURRENCY",
       {"ZKVRINDX", "PY", "CURRENCY", "B", "ZPAY_HEADER", "WAERS", "2"},
       withKeys({"WAERS|Currency key|C|000005|0"})},
      {"field piece without reference table", kDemo, "PAYROLL_NOTE",
       {"ZKVRINDX", "PY", "NOTE", "B", "", "", "2"}, withKeys({"PAYROLL_NOTE|PAYROLL_NOTE|C|000030|0"})},
  };
  for (const FieldListCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFieldList(RunProgram(c.logon, ClusterFieldListProgram(c.object)), c);
  }
}

TEST(ClusterFieldList, UnknownClustersAndInactiveStructuresAreNotFound) {
  struct Case {
    const char* cluster;
    const char* exception;
  };
  const Case cases[] = {
      {"PAYROLL_NONE", "Z_KVR_OBJECT_NOT_FOUND"},
      {"PAYROLL_NOTE' OR DISPNAME NE '", "Z_KVR_OBJECT_NOT_FOUND"},
      {"PAYROLL_ARCHIVE", "KVR_OBJECT_NOT_FOUND"},  // its structure is not in the dictionary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cluster);
    ProgramResult result = RunProgram(kDemo, ClusterFieldListProgram(c.cluster));
    EXPECT_EQ(result.rc, RFC_EXCEPTION);
    EXPECT_EQ(result.exception, c.exception);
  }
}

}  // namespace
}  // namespace sim_e2e
