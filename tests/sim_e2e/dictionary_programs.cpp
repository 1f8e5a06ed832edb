// The four dictionary programs, each put together from its fixed pieces and
// the parts built for the call, joined and cut into 72-character source
// lines the way the driver's program runner does it.
#include "dictionary_programs.h"

#include <cstdio>
#include <iterator>

namespace sim_e2e {
namespace {

// The form append_data that every dictionary program carries (after its
// getdata; the cluster-name list has it before): each component of a line
// as "length:text:", packed into 1024-character output lines.
const char* const kAppendDataForm[] = {
    " ",
    "form append_data tables dt structure zqdtab1024 using ln.",
    "  statics: index type i value 1.",
    "  data: len(11) type n, buffer(1024),",
    "        width type i, tot type i.",
    "  field-symbols: <f>.",
    "  do.",
    "    assign component sy-index of structure ln to <f>.",
    "    if sy-subrc <> 0. exit. endif.",
    "    buffer = <f>.",
    "    shift buffer left deleting leading space.",
    "    len = strlen( buffer ).",
    "    shift len left deleting leading '0'.",
    "    width = strlen( len ) + 2 + len.",
    "    tot = index + width.",
    "    if tot > 1024 and index > 1.",
    "      append dt.",
    "      clear dt.",
    "      index = 1.",
    "    endif.",
    "    concatenate dt-text len ':' buffer ':' into dt-text.",
    "    index = index + width.",
    "  enddo.",
    "endform.",
};

const char* const kTableNamesA[] = {
    "program generated.",
    "TABLES: DD02V, TDDAT, TFDIR.",
    "FORM getdata tables datatab structure zqdtab1024.",
    "  field-symbols <fs>.",
    "  data: begin of listtabs occurs 100,",
    "    TABNAME like DD02V-TABNAME,",
    "    DDTEXT like DD02V-DDTEXT,",
    "  end of listtabs.",
};

const char* const kTableNamesC[] = {
    "  loop at listtabs.",
    "    select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.",
    "    if sy-subrc eq 0.",
    "      call function 'Z_QDL_CHECK_TABSEC'",
    "        exporting qdtabname = listtabs-tabname",
    "        exceptions kvr_security_error.",
    "    else.",
    "      select single * from tddat where tabname = listtabs-tabname.",
    "      if sy-subrc <> 0 or tddat-cclass = space.",
    "        tddat-cclass = '&NC&'.",
    "      endif.",
    "      authority-check object 'S_TABU_DIS'",
    "        id 'DICBERCLS' field tddat-cclass",
    "        id 'ACTVT' field '03'.",
    "    endif.",
    "    if sy-subrc = 0.",
    "      perform append_data tables datatab using listtabs.",
    "    endif.",
    "  endloop.",
    "  append datatab.",
    "endform.",
};

const char* const kClusterNamesA[] = {
    "program generated.",
    "TABLES: ZCLUSTDATA, DD02T.",
    "data: begin of ln_res,",
    "  name(33) type c,",
    "  descr like dd02t-ddtext,",
    "end of ln_res.",
};

const char* const kClusterNamesB[] = {
    "    separated by ' '.",
    "  if ZCLUSTDATA-PIECECLASS NE 'B'.",
    "    SELECT SINGLE * FROM DD02T WHERE TABNAME",
    "      EQ ZCLUSTDATA-REFTAB AND DDLANGUAGE EQ SY-LANGU.",
    "    if sy-subrc NE 0.",
    "      SELECT SINGLE * FROM DD02T WHERE TABNAME",
    "        EQ ZCLUSTDATA-REFTAB.",
    "    endif.",
    "    if sy-subrc = 0. ",
    "      ln_res-descr = dd02t-ddtext.",
    "    else.",
    "      ln_res-descr = space.",
    "    endif.",
    "  else.",
    "    ln_res-descr = space.",
    "  endif.",
    "  perform append_data tables datatab using ln_res.",
    "ENDSELECT.",
    "append datatab.",
    "endform.",
};

const char* const kTableFieldsA[] = {
    "program generated.",
    "TABLES: DD02L, DD03L, DD04T, TDDAT, TFDIR.",
    "FORM getdata tables datatab structure zqdtab1024.",
    "  field-symbols <fs>.",
    "DATA : BEGIN OF ITAB_FIELDS OCCURS 10.",
    "  INCLUDE STRUCTURE RFC_FIELDS.",
    "DATA : END OF ITAB_FIELDS.",
    "data: begin of ln_hdr,",
    "  class like dd02l-tabclass,",
    "  client type c,",
    "end of ln_hdr.",
    "data: begin of ln_res,",
    "  name like itab_fields-fieldname,",
    "  text like dd04t-ddtext,",
    "  type like itab_fields-exid,",
    "  ilen like itab_fields-intlength,",
    "  offset like itab_fields-offset,",
    "end of ln_res.",
    "DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.",
    "DATA : NAME LIKE DD03L-TABNAME.",
    "DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.",
    "DATA : DTYPE LIKE DD03L-DATATYPE.",
    "data : indx type i.",
};

const char* const kTableFieldsC[] = {
    "IF SY-SUBRC = 1.",
    "  RAISE KVR_OBJECT_NOT_FOUND.",
    "ENDIF.",
    "select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.",
    "if sy-subrc eq 0.",
    "  call function 'Z_QDL_CHECK_TABSEC'",
    "    exporting qdtabname = name",
    "    exceptions kvr_security_error.",
    "else.",
    "  select single * from tddat where tabname = name.",
    "  if sy-subrc <> 0 or tddat-cclass = space.",
    "    tddat-cclass = '&NC&'.",
    "  endif.",
    "  authority-check object 'S_TABU_DIS'",
    "    id 'DICBERCLS' field tddat-cclass",
    "    id 'ACTVT' field '03'.",
    "endif.",
    "if sy-subrc NE 0. raise KVR_SECURITY_ERROR. endif.",
    "select single * from DD02L where TABNAME eq name.",
    "ln_hdr-class = DD02L-TABCLASS.",
    "LOOP AT ITAB_FIELDS.",
    "  indx = sy-tabix.",
    "  ln_res-name = ITAB_FIELDS-FIELDNAME.",
    "  SELECT SINGLE ROLLNAME DATATYPE FROM DD03L INTO (ROLLNAME, DTYPE)",
    "                         WHERE TABNAME EQ NAME",
    "                           AND FIELDNAME EQ ITAB_FIELDS-FIELDNAME",
    "                           AND AS4LOCAL EQ 'A'.",
    "  SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT",
    "                       WHERE ROLLNAME EQ ROLLNAME",
    "                       AND DDLANGUAGE EQ SY-LANGU",
    "                       AND AS4LOCAL EQ 'A'.",
    "  IF SY-SUBRC NE 0.",
    "    SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT",
    "                         WHERE ROLLNAME EQ ROLLNAME",
    "                         AND AS4LOCAL EQ 'A'.",
    "  ENDIF.",
    "  IF SY-SUBRC EQ 0.",
    "    ln_res-text = DDTEXT.",
    "  ELSE.",
    "    ln_res-text = ITAB_FIELDS-FIELDNAME.",
    "  ENDIF .",
    "  IF DTYPE = 'CURR'.",
    "    ln_res-type = '$'.",
    "  ELSE.",
    "    ln_res-type = ITAB_FIELDS-EXID.",
    "  ENDIF.",
    "  ln_res-ilen = ITAB_FIELDS-INTLENGTH.",
    "  ln_res-offset = ITAB_FIELDS-OFFSET.",
    "  if indx = 1.",
    "    if DTYPE = 'CLNT'. ln_hdr-client = 'X'.",
    "    else. ln_hdr-client = SPACE. endif.",
    "    perform append_data tables datatab using ln_hdr.",
    "  endif.",
    "  perform append_data tables datatab using ln_res.",
    "ENDLOOP.",
    "append datatab.",
    "ENDFORM.",
};

const char* const kClusterFieldsA[] = {
    "program generated.",
    "TABLES: DD03L, DD04T, ZCLUSTDATA, ZCLUSTKEY, TFDIR, DFIES.",
    "FORM getdata tables datatab structure zqdtab1024.",
    "  field-symbols <fs>.",
    "DATA : BEGIN OF ITAB_FIELDS OCCURS 10.",
    "  INCLUDE STRUCTURE RFC_FIELDS.",
    "DATA : END OF ITAB_FIELDS.",
    "DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.",
    "DATA : NAME LIKE DD03L-TABNAME.",
    "DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.",
    "DATA : CLUSTNAME LIKE DD03L-TABNAME.",
    "DATA : NKEYFIELDS TYPE I.",
    "data: begin of ln_hdrd,",
    "  dbname like zclustdata-dbname,",
    "  relid like zclustdata-relid,",
    "  piecename like zclustdata-piecename,",
    "  piececlass like zclustdata-piececlass,",
    "  reftab like zclustdata-reftab,",
    "  reffield like zclustdata-reffield,",
    "  nkey like nkeyfields,",
    "end of ln_hdrd.",
    "data: begin of ln_clk,",
    "  name like zclustkey-keyname,",
    "  text like dfies-fieldtext,",
    "  type like dfies-inttype,",
    "  ilen like dfies-intlen,",
    "  '0',",
    "end of ln_clk.",
    "data: begin of ln_cld,",
    "  name like dfies-fieldname,",
    "  text like dfies-fieldtext,",
    "  type like dfies-inttype,",
    "  ilen like dfies-intlen,",
    "  '0',",
    "end of ln_cld.",
};

const char* const kClusterFieldsB[] = {
    "SELECT SINGLE * FROM ZCLUSTDATA WHERE DISPNAME EQ CLUSTNAME.",
    "if sy-subrc ne 0. raise z_kvr_object_not_found. endif.",
    "ln_hdrd-dbname = zclustdata-dbname.",
    "ln_hdrd-relid = zclustdata-relid.",
    "ln_hdrd-piecename = zclustdata-piecename.",
    "ln_hdrd-piececlass = zclustdata-piececlass.",
    "ln_hdrd-reftab = zclustdata-reftab.",
    "ln_hdrd-reffield = zclustdata-reffield.",
    "select count(*) into NKEYFIELDS from zclustkey where dbname = ",
    "  zclustdata-dbname and relid = zclustdata-relid.",
    "if NKEYFIELDS EQ 0. raise kvr_object_not_found. endif.",
    "ln_hdrd-nkey = NKEYFIELDS.",
    "perform append_data tables datatab using ln_hdrd.",
    "select * from zclustkey where dbname = zclustdata-dbname and",
    "  relid = zclustdata-relid order by keynum.",
    "  ln_clk-name = zclustkey-keyname.",
    "  if zclustkey-reftabname ne space.",
    "    CALL 'C_DD_READ_FIELD'",
    "      ID 'TYPE' FIELD 'X'",
    "      ID 'TABNAME' FIELD zclustkey-reftabname",
    "      ID 'FIELDNAME' FIELD zclustkey-fieldname",
    "      ID 'LANGUAGE' FIELD SY-LANGU.",
    "  else.",
    "    dfies-inttype = zclustkey-inttype.",
    "    dfies-intlen = zclustkey-intlen.",
    "    dfies-fieldtext = space.",
    "  endif.",
    "  ln_clk-text = dfies-fieldtext.",
    "  ln_clk-type = dfies-inttype.",
    "  ln_clk-ilen = dfies-intlen.",
    "  perform append_data tables datatab using ln_clk.",
    "endselect.",
};

const char* const kClusterFieldsC[] = {
    "IF SY-SUBRC = 1.",
    "  RAISE KVR_OBJECT_NOT_FOUND.",
    "ENDIF.",
    "select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.",
    "if sy-subrc eq 0.",
    "  call function 'Z_QDL_CHECK_TABSEC'",
    "    exporting qdtabname = name",
    "    exceptions kvr_security_error.",
    "  if sy-subrc NE 0. raise KVR_SECURITY_ERROR. endif.",
    "endif.",
    "if zclustdata-piececlass EQ 'B'.",
    "  refresh ITAB_FIELDS.",
    "  if zclustdata-reftab EQ SPACE.",
    "    ln_cld-name = zclustdata-dispname.",
    "    ln_cld-text = zclustdata-dispname.",
    "    ln_cld-type = zclustdata-inttype.",
    "    ln_cld-ilen = zclustdata-intlen.",
    "    perform append_data tables datatab using ln_cld.",
    "  else.",
    "    CALL 'C_DD_READ_FIELD'",
    "      ID 'TYPE' FIELD 'X'",
    "      ID 'TABNAME' FIELD zclustdata-reftab",
    "      ID 'FIELDNAME' FIELD zclustdata-reffield",
    "      ID 'LANGUAGE' FIELD SY-LANGU.",
    "    ln_cld-name = dfies-fieldname.",
    "    ln_cld-text = dfies-fieldtext.",
    "    if dfies-datatype = 'CURR'.",
    "      ln_cld-type = '$'.",
    "    else.",
    "      ln_cld-type = dfies-inttype.",
    "    endif.",
    "    ln_cld-ilen = dfies-intlen.",
    "    perform append_data tables datatab using ln_cld.",
    "  endif.",
    "else.",
    "  CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'",
    "    EXPORTING TABNAME = ZCLUSTDATA-reftab",
    "    IMPORTING TABLENGTH = TAB_LENGTH",
    "    TABLES FIELDS = ITAB_FIELDS",
    "    EXCEPTIONS TABLE_NOT_ACTIVE = 1.",
    "  if sy-subrc ne 0. raise kvr_object_not_found. endif.",
    "  LOOP AT ITAB_FIELDS.",
    "    CALL 'C_DD_READ_FIELD'",
    "      ID 'TYPE' FIELD 'X'",
    "      ID 'TABNAME' FIELD zclustdata-reftab",
    "      ID 'FIELDNAME' FIELD itab_fields-fieldname",
    "      ID 'LANGUAGE' FIELD SY-LANGU.",
    "    ln_cld-name = dfies-fieldname.",
    "    ln_cld-text = dfies-fieldtext.",
    "    if dfies-datatype = 'CURR'.",
    "      ln_cld-type = '$'.",
    "    else.",
    "      ln_cld-type = dfies-inttype.",
    "    endif.",
    "    ln_cld-ilen = dfies-intlen.",
    "    perform append_data tables datatab using ln_cld.",
    "  endloop.",
    "endif.",
    "append datatab.ENDFORM.",
};

template <std::size_t N>
std::string Piece(const char* const (&lines)[N]) {
  std::string piece;
  for (const char* line : lines) piece.append(line).append("\r\n");
  return piece;
}

// A value inside an ABAP text literal: every single quote doubled.
std::string Quoted(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Piece A, piece B, "." CR LF and piece C; cut at every run of CR and LF
// characters, each line cut or padded to 72 characters.
SourceLines Program(const std::string& a, const std::string& b, const std::string& c) {
  const std::string text = a + b + ".\r\n" + c;
  SourceLines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      std::string line = text.substr(start, std::min<std::size_t>(end - start, kSourceLineLength));
      line.resize(kSourceLineLength, ' ');
      lines.push_back(line);
    }
    start = text.find_first_not_of("\r\n", end);
    if (start == std::string::npos) break;
  }
  return lines;
}

std::string KindCondition(char kind) {
  switch (kind) {
    case 'T': return " TABCLASS = 'TRANSP'\r\n";
    case 'C': return " TABCLASS = 'CLUSTER'\r\n";
    case 'P': return " TABCLASS = 'POOL'\r\n";
    case 'V': return " ( TABCLASS = 'VIEW' AND VIEWCLASS = 'D' ) \r\n";
    default: return "";
  }
}

}  // namespace

SourceLines TableNameListProgram(const std::string& kinds, const std::string& filter, int count) {
  std::string b = "SELECT TABNAME DDTEXT\r\n  FROM DD02V\r\n  INTO TABLE LISTTABS UP TO " +
                  std::to_string(count) + " ROWS\r\n  WHERE\r\n    DDLANGUAGE EQ SY-LANGU    AND TABNAME LIKE " +
                  Quoted(filter.empty() ? "%" : filter) + "\r\n    AND ";
  for (std::size_t i = 0; i < kinds.size(); ++i) b += (i == 0 ? " ( " : " OR ") + KindCondition(kinds[i]);
  b += " ) ORDER BY TABNAME";
  return Program(Piece(kTableNamesA), b, Piece(kTableNamesC) + Piece(kAppendDataForm));
}

SourceLines ClusterNameListProgram(const std::string& pattern) {
  char concatenate[80];
  std::snprintf(concatenate, sizeof concatenate, "  concatenate '%s' ZCLUSTDATA-DISPNAME into ln_res-name \r\n", "CL ");
  const std::string b = "SELECT * from ZCLUSTDATA WHERE DISPNAME LIKE\r\n" + Quoted(pattern.empty() ? "%" : pattern) +
                        ".\r\n" + concatenate + Piece(kClusterNamesB);
  const std::string a =
      Piece(kClusterNamesA) + Piece(kAppendDataForm) + "FORM getdata tables datatab structure zqdtab1024.\r\n";
  return Program(a, b, "");
}

SourceLines TableFieldListProgram(const std::string& table) {
  const std::string b = "NAME = " + Quoted(table) +
                        ".\r\n"
                        "CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'\r\n"
                        "EXPORTING TABNAME = NAME\r\n"
                        "IMPORTING TABLENGTH = TAB_LENGTH\r\n"
                        "TABLES FIELDS = ITAB_FIELDS\r\n"
                        "EXCEPTIONS TABLE_NOT_ACTIVE = 1";
  return Program(Piece(kTableFieldsA), b, Piece(kTableFieldsC) + Piece(kAppendDataForm));
}

SourceLines ClusterFieldListProgram(const std::string& displayName) {
  const std::string b = "CLUSTNAME = " + Quoted(displayName) + ".\r\n" + Piece(kClusterFieldsB);
  return Program(Piece(kClusterFieldsA), b, Piece(kClusterFieldsC) + Piece(kAppendDataForm));
}

}  // namespace sim_e2e
