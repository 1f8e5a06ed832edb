// Describing a table, view, pool table or cluster table.
#include "dictionary/table_field_list.h"

#include <cstdio>

#include "dictionary/dictionary_name.h"
#include "dictionary/field_list_reading.h"
#include "dictionary/program_text.h"
#include "dictionary/table_list.h"
#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "remote/program_output_reader.h"

namespace r3 {
namespace {

constexpr char kPieceA[] =
    "program generated.\r\n"
    "TABLES: DD02L, DD03L, DD04T, TDDAT, TFDIR.\r\n"
    "FORM getdata tables datatab structure zqdtab1024.\r\n"
    "  field-symbols <fs>.\r\n"
    "DATA : BEGIN OF ITAB_FIELDS OCCURS 10.\r\n"
    "  INCLUDE STRUCTURE RFC_FIELDS.\r\n"
    "DATA : END OF ITAB_FIELDS.\r\n"
    "data: begin of ln_hdr,\r\n"
    "  class like dd02l-tabclass,\r\n"
    "  client type c,\r\n"
    "end of ln_hdr.\r\n"
    "data: begin of ln_res,\r\n"
    "  name like itab_fields-fieldname,\r\n"
    "  text like dd04t-ddtext,\r\n"
    "  type like itab_fields-exid,\r\n"
    "  ilen like itab_fields-intlength,\r\n"
    "  offset like itab_fields-offset,\r\n"
    "end of ln_res.\r\n"
    "DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.\r\n"
    "DATA : NAME LIKE DD03L-TABNAME.\r\n"
    "DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.\r\n"
    "DATA : DTYPE LIKE DD03L-DATATYPE.\r\n"
    "data : indx type i.\r\n";

// The display check (security module, else S_TABU_DIS for the table's
// group), the table class, and per field its data element's text in the
// logon language, else in any language, else the field name.
constexpr char kPieceCStart[] =
    "IF SY-SUBRC = 1.\r\n"
    "  RAISE KVR_OBJECT_NOT_FOUND.\r\n"
    "ENDIF.\r\n";
constexpr char kPieceCFields[] =
    "select single * from DD02L where TABNAME eq name.\r\n"
    "ln_hdr-class = DD02L-TABCLASS.\r\n"
    "LOOP AT ITAB_FIELDS.\r\n"
    "  indx = sy-tabix.\r\n"
    "  ln_res-name = ITAB_FIELDS-FIELDNAME.\r\n"
    "  SELECT SINGLE ROLLNAME DATATYPE FROM DD03L INTO (ROLLNAME, DTYPE)\r\n"
    "                         WHERE TABNAME EQ NAME\r\n"
    "                           AND FIELDNAME EQ ITAB_FIELDS-FIELDNAME\r\n"
    "                           AND AS4LOCAL EQ 'A'.\r\n"
    "  SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT\r\n"
    "                       WHERE ROLLNAME EQ ROLLNAME\r\n"
    "                       AND DDLANGUAGE EQ SY-LANGU\r\n"
    "                       AND AS4LOCAL EQ 'A'.\r\n"
    "  IF SY-SUBRC NE 0.\r\n"
    "    SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT\r\n"
    "                         WHERE ROLLNAME EQ ROLLNAME\r\n"
    "                         AND AS4LOCAL EQ 'A'.\r\n"
    "  ENDIF.\r\n"
    "  IF SY-SUBRC EQ 0.\r\n"
    "    ln_res-text = DDTEXT.\r\n"
    "  ELSE.\r\n"
    "    ln_res-text = ITAB_FIELDS-FIELDNAME.\r\n"
    "  ENDIF .\r\n"
    "  IF DTYPE = 'CURR'.\r\n"
    "    ln_res-type = '$'.\r\n"
    "  ELSE.\r\n"
    "    ln_res-type = ITAB_FIELDS-EXID.\r\n"
    "  ENDIF.\r\n"
    "  ln_res-ilen = ITAB_FIELDS-INTLENGTH.\r\n"
    "  ln_res-offset = ITAB_FIELDS-OFFSET.\r\n"
    "  if indx = 1.\r\n"
    "    if DTYPE = 'CLNT'. ln_hdr-client = 'X'.\r\n"
    "    else. ln_hdr-client = SPACE. endif.\r\n"
    "    perform append_data tables datatab using ln_hdr.\r\n"
    "  endif.\r\n"
    "  perform append_data tables datatab using ln_res.\r\n"
    "ENDLOOP.\r\n"
    "append datatab.\r\n"
    "ENDFORM.\r\n";

// Values of the header record: table class and client mark.
constexpr int kHeaderValues = 2;
constexpr int kClassMax = 8;

bool EqualsIgnoringCase(const char* text, const char* upper) {
  for (; *text != '\0' && *upper != '\0'; ++text, ++upper) {
    const char c = *text >= 'a' && *text <= 'z' ? static_cast<char>(*text - 'a' + 'A') : *text;
    if (c != *upper) return false;
  }
  return *text == *upper;
}

void SetTableClass(const char* dictionaryClass, std::int32_t* tableClass) {
  struct Known {
    const char* name;
    TableClass value;
  };
  static constexpr Known kKnown[] = {{"TRANSP", kTransparentTable},
                                     {"POOL", kPoolTable},
                                     {"CLUSTER", kClusterTable},
                                     {"VIEW", kView}};
  for (const Known& known : kKnown) {
    if (EqualsIgnoringCase(dictionaryClass, known.name)) *tableClass = known.value;
  }
}

struct TableHeader {
  std::int32_t* tableClass;
  std::int32_t* hasClient;
};

void ReadTableHeader(ProgramOutputReader& reader, std::int32_t, void* context) {
  const TableHeader& header = *static_cast<TableHeader*>(context);
  char dictionaryClass[kClassMax + 1] = "";
  char clientMark[2] = "";
  reader.ReadValue(dictionaryClass, kClassMax);
  reader.ReadValue(clientMark, 1);
  SetTableClass(dictionaryClass, header.tableClass);
  *header.hasClient = clientMark[0] == 'X' ? 1 : 0;
}

void RefuseName(char* errorText, const char* table) {
  if (errorText == nullptr) return;
  std::snprintf(errorText, kErrorTextSize,
                "Invalid table name\n\"%.80s\" is not a table name: a table name has 1 to %d "
                "letters, digits, \"_\" or \"/\".",
                table, kDictionaryNameMax);
}

}  // namespace

HeapString TableFieldListPieceB(const char* table) {
  HeapString pieceB("NAME = '");
  AppendAbapQuoted(pieceB, table);
  pieceB += "'.\r\n";
  pieceB += "CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'\r\n";
  pieceB += "EXPORTING TABNAME = NAME\r\n";
  pieceB += "IMPORTING TABLENGTH = TAB_LENGTH\r\n";
  pieceB += "TABLES FIELDS = ITAB_FIELDS\r\n";
  pieceB += "EXCEPTIONS TABLE_NOT_ACTIVE = 1";
  return pieceB;
}

Result ListTableFields(SapConnection& connection, const char* name, FieldDescription** fields,
                       std::int32_t* fieldCount, char* handleName, std::int32_t* tableClass,
                       std::int32_t* hasClient, char* errorText) {
  CopyNameBeforeDash(handleName, name, kDataFileNameMax);
  // The name goes into this program and later into the query programs as a
  // table name of their statements: only a dictionary name may pass.
  if (!IsDictionaryName(handleName)) {
    RefuseName(errorText, handleName);
    return kFailed;
  }
  // Dictionary names are upper case. The server finds a table's structure
  // and rows by any letter case but its authorization group only by the
  // upper-case name: the handle, the access check and every later query use
  // that one name.
  UpperCaseAscii(handleName);
  const HeapString pieceB = TableFieldListPieceB(handleName);
  HeapString pieceC(kPieceCStart);
  pieceC += kDisplayCheckOfName;
  pieceC += kPieceCFields;
  pieceC += kAppendDataForm;
  TableHeader header{tableClass, hasClient};
  return RunFieldListProgram(connection, kPieceA, pieceB.c_str(), pieceC.c_str(), "table",
                             handleName, kHeaderValues, ReadTableHeader, &header, fields,
                             fieldCount, errorText);
}

}  // namespace r3
