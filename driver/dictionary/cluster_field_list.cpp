// Describing an ABAP data cluster piece.
#include "dictionary/cluster_field_list.h"

#include <cstdio>
#include <cstring>

#include "dictionary/dictionary_name.h"
#include "dictionary/field_list_reading.h"
#include "dictionary/program_text.h"
#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "remote/program_output_reader.h"

namespace r3 {
namespace {

constexpr char kPieceA[] =
    "program generated.\r\n"
    "TABLES: DD03L, DD04T, ZCLUSTDATA, ZCLUSTKEY, TFDIR, DFIES, TDDAT.\r\n"
    "FORM getdata tables datatab structure zqdtab1024.\r\n"
    "  field-symbols <fs>.\r\n"
    "DATA : BEGIN OF ITAB_FIELDS OCCURS 10.\r\n"
    "  INCLUDE STRUCTURE RFC_FIELDS.\r\n"
    "DATA : END OF ITAB_FIELDS.\r\n"
    "DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.\r\n"
    "DATA : NAME LIKE DD03L-TABNAME.\r\n"
    "DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.\r\n"
    "DATA : CLUSTNAME LIKE DD03L-TABNAME.\r\n"
    "DATA : NKEYFIELDS TYPE I.\r\n"
    "data: begin of ln_hdrd,\r\n"
    "  dbname like zclustdata-dbname,\r\n"
    "  relid like zclustdata-relid,\r\n"
    "  piecename like zclustdata-piecename,\r\n"
    "  piececlass like zclustdata-piececlass,\r\n"
    "  reftab like zclustdata-reftab,\r\n"
    "  reffield like zclustdata-reffield,\r\n"
    "  nkey like nkeyfields,\r\n"
    "end of ln_hdrd.\r\n"
    "data: begin of ln_clk,\r\n"
    "  name like zclustkey-keyname,\r\n"
    "  text like dfies-fieldtext,\r\n"
    "  type like dfies-inttype,\r\n"
    "  ilen like dfies-intlen,\r\n"
    "  '0',\r\n"
    "end of ln_clk.\r\n"
    "data: begin of ln_cld,\r\n"
    "  name like dfies-fieldname,\r\n"
    "  text like dfies-fieldtext,\r\n"
    "  type like dfies-inttype,\r\n"
    "  ilen like dfies-intlen,\r\n"
    "  '0',\r\n"
    "end of ln_cld.\r\n";

// The header record and one record per cluster key, in key order.
constexpr char kPieceBTail[] =
    "SELECT SINGLE * FROM ZCLUSTDATA WHERE DISPNAME EQ CLUSTNAME.\r\n"
    "if sy-subrc ne 0. raise z_kvr_object_not_found. endif.\r\n"
    "ln_hdrd-dbname = zclustdata-dbname.\r\n"
    "ln_hdrd-relid = zclustdata-relid.\r\n"
    "ln_hdrd-piecename = zclustdata-piecename.\r\n"
    "ln_hdrd-piececlass = zclustdata-piececlass.\r\n"
    "ln_hdrd-reftab = zclustdata-reftab.\r\n"
    "ln_hdrd-reffield = zclustdata-reffield.\r\n"
    "select count(*) into NKEYFIELDS from zclustkey where dbname = \r\n"
    "  zclustdata-dbname and relid = zclustdata-relid.\r\n"
    "if NKEYFIELDS EQ 0. raise kvr_object_not_found. endif.\r\n"
    "ln_hdrd-nkey = NKEYFIELDS.\r\n"
    "perform append_data tables datatab using ln_hdrd.\r\n"
    "select * from zclustkey where dbname = zclustdata-dbname and\r\n"
    "  relid = zclustdata-relid order by keynum.\r\n"
    "  ln_clk-name = zclustkey-keyname.\r\n"
    "  if zclustkey-reftabname ne space.\r\n"
    "    CALL 'C_DD_READ_FIELD'\r\n"
    "      ID 'TYPE' FIELD 'X'\r\n"
    "      ID 'TABNAME' FIELD zclustkey-reftabname\r\n"
    "      ID 'FIELDNAME' FIELD zclustkey-fieldname\r\n"
    "      ID 'LANGUAGE' FIELD SY-LANGU.\r\n"
    "  else.\r\n"
    "    dfies-inttype = zclustkey-inttype.\r\n"
    "    dfies-intlen = zclustkey-intlen.\r\n"
    "    dfies-fieldtext = space.\r\n"
    "  endif.\r\n"
    "  ln_clk-text = dfies-fieldtext.\r\n"
    "  ln_clk-type = dfies-inttype.\r\n"
    "  ln_clk-ilen = dfies-intlen.\r\n"
    "  perform append_data tables datatab using ln_clk.\r\n"
    "endselect.\r\n";

// The cluster's data lives in its cluster database table: the display check
// is made on that table, by the security module when the system has one,
// else by S_TABU_DIS for the table's group. Then the data fields by piece
// class: one field, or every field of the reference structure.
constexpr char kPieceCStart[] =
    "IF SY-SUBRC = 1.\r\n"
    "  RAISE KVR_OBJECT_NOT_FOUND.\r\n"
    "ENDIF.\r\n"
    "NAME = ZCLUSTDATA-DBNAME.\r\n";
constexpr char kPieceCFields[] =
    "if zclustdata-piececlass EQ 'B'.\r\n"
    "  refresh ITAB_FIELDS.\r\n"
    "  if zclustdata-reftab EQ SPACE.\r\n"
    "    ln_cld-name = zclustdata-dispname.\r\n"
    "    ln_cld-text = zclustdata-dispname.\r\n"
    "    ln_cld-type = zclustdata-inttype.\r\n"
    "    ln_cld-ilen = zclustdata-intlen.\r\n"
    "    perform append_data tables datatab using ln_cld.\r\n"
    "  else.\r\n"
    "    CALL 'C_DD_READ_FIELD'\r\n"
    "      ID 'TYPE' FIELD 'X'\r\n"
    "      ID 'TABNAME' FIELD zclustdata-reftab\r\n"
    "      ID 'FIELDNAME' FIELD zclustdata-reffield\r\n"
    "      ID 'LANGUAGE' FIELD SY-LANGU.\r\n"
    "    ln_cld-name = dfies-fieldname.\r\n"
    "    ln_cld-text = dfies-fieldtext.\r\n"
    "    if dfies-datatype = 'CURR'.\r\n"
    "      ln_cld-type = '$'.\r\n"
    "    else.\r\n"
    "      ln_cld-type = dfies-inttype.\r\n"
    "    endif.\r\n"
    "    ln_cld-ilen = dfies-intlen.\r\n"
    "    perform append_data tables datatab using ln_cld.\r\n"
    "  endif.\r\n"
    "else.\r\n"
    "  CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'\r\n"
    "    EXPORTING TABNAME = ZCLUSTDATA-reftab\r\n"
    "    IMPORTING TABLENGTH = TAB_LENGTH\r\n"
    "    TABLES FIELDS = ITAB_FIELDS\r\n"
    "    EXCEPTIONS TABLE_NOT_ACTIVE = 1.\r\n"
    "  if sy-subrc ne 0. raise kvr_object_not_found. endif.\r\n"
    "  LOOP AT ITAB_FIELDS.\r\n"
    "    CALL 'C_DD_READ_FIELD'\r\n"
    "      ID 'TYPE' FIELD 'X'\r\n"
    "      ID 'TABNAME' FIELD zclustdata-reftab\r\n"
    "      ID 'FIELDNAME' FIELD itab_fields-fieldname\r\n"
    "      ID 'LANGUAGE' FIELD SY-LANGU.\r\n"
    "    ln_cld-name = dfies-fieldname.\r\n"
    "    ln_cld-text = dfies-fieldtext.\r\n"
    "    if dfies-datatype = 'CURR'.\r\n"
    "      ln_cld-type = '$'.\r\n"
    "    else.\r\n"
    "      ln_cld-type = dfies-inttype.\r\n"
    "    endif.\r\n"
    "    ln_cld-ilen = dfies-intlen.\r\n"
    "    perform append_data tables datatab using ln_cld.\r\n"
    "  endloop.\r\n"
    "endif.\r\n"
    "append datatab.ENDFORM.\r\n";

// Values of the header record: database table, area, piece name, piece
// class, reference table and field, number of keys.
constexpr int kHeaderValues = 7;

void ReadClusterHeader(ProgramOutputReader& reader, std::int32_t fieldCount, void* context) {
  ClusterInfo& cluster = *static_cast<ClusterInfo*>(context);
  reader.ReadValue(cluster.dbName, sizeof cluster.dbName - 1);
  reader.ReadValue(cluster.areaId, sizeof cluster.areaId - 1);
  reader.ReadValue(cluster.pieceName, sizeof cluster.pieceName - 1);
  reader.ReadValue(cluster.pieceClass, sizeof cluster.pieceClass - 1);
  reader.ReadValue(cluster.refTable, sizeof cluster.refTable - 1);
  reader.ReadValue(cluster.refField, sizeof cluster.refField - 1);
  cluster.keyCount = KeyCountWithin(ReadNumber(reader, 16), fieldCount);
}

void RefuseDisplayName(char* errorText, const char* displayName, std::size_t length) {
  if (errorText == nullptr) return;
  std::snprintf(errorText, kErrorTextSize,
                "Invalid cluster name\nThe display name \"%.80s\" has %d characters; a data "
                "cluster's display name has at most %d.",
                displayName, static_cast<int>(length), kDictionaryNameMax);
}

}  // namespace

HeapString ClusterFieldListPieceB(const char* displayName) {
  HeapString pieceB("CLUSTNAME = '");
  AppendAbapQuoted(pieceB, displayName);
  pieceB += "'.\r\n";
  pieceB += kPieceBTail;
  return pieceB;
}

Result ListClusterFields(SapConnection& connection, const char* name, FieldDescription** fields,
                         std::int32_t* fieldCount, char* handleName, std::int32_t* tableClass,
                         ClusterInfo& cluster, char* errorText) {
  CopyNameBeforeDash(handleName, name, kDataFileNameMax);
  const char* displayName = handleName + kClusterPrefixLength;
  // The server keeps a display name in a field of 30 characters and would
  // cut a longer one: it would open whichever cluster those 30 name.
  const std::size_t length = std::strlen(displayName);
  if (length > static_cast<std::size_t>(kDictionaryNameMax)) {
    RefuseDisplayName(errorText, displayName, length);
    return kFailed;
  }
  const HeapString pieceB = ClusterFieldListPieceB(displayName);
  HeapString pieceC(kPieceCStart);
  pieceC += kDisplayCheckOfName;
  pieceC += kPieceCFields;
  pieceC += kAppendDataForm;
  const Result result = RunFieldListProgram(connection, kPieceA, pieceB.c_str(), pieceC.c_str(),
                                            "cluster", displayName, kHeaderValues,
                                            ReadClusterHeader, &cluster, fields, fieldCount,
                                            errorText);
  if (result == kOk) *tableClass = kDataCluster;
  return result;
}

}  // namespace r3
