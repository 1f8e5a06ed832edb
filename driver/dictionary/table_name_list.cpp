// Listing the tables and views the user may report on.
#include "dictionary/table_name_list.h"

#include <cstdio>
#include <cstring>

#include "connection/rfc_connection.h"
#include "dictionary/name_entry_reading.h"
#include "dictionary/program_text.h"
#include "interface/exports.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"

namespace r3 {
namespace {

constexpr char kPartA[] =
    "program generated.\r\n"
    "TABLES: DD02L, DD02T, TDDAT, TFDIR.\r\n"
    "FORM getdata tables datatab structure zqdtab1024.\r\n"
    "  field-symbols <fs>.\r\n"
    "  data: begin of listtabs occurs 100,\r\n"
    "    TABNAME like DD02L-TABNAME,\r\n"
    "    DDTEXT like DD02T-DDTEXT,\r\n"
    "  end of listtabs.\r\n";

// Every table found passes the security module when the system has one,
// else the display authorization for the table's group. The tables come
// from the table directory DD02L itself, not from its view with the texts:
// a table without a text in the logon language is listed all the same,
// with its text in another language, or with none.
constexpr char kPartCHead[] =
    "  loop at listtabs.\r\n"
    "    select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.\r\n"
    "    if sy-subrc eq 0.\r\n"
    "      call function 'Z_QDL_CHECK_TABSEC'\r\n"
    "        exporting qdtabname = listtabs-tabname\r\n"
    "        exceptions kvr_security_error.\r\n"
    "    else.\r\n"
    "      select single * from tddat where tabname = listtabs-tabname.\r\n"
    "      if sy-subrc <> 0 or tddat-cclass = space.\r\n"
    "        tddat-cclass = '&NC&'.\r\n"
    "      endif.\r\n"
    "      authority-check object 'S_TABU_DIS'\r\n"
    "        id 'DICBERCLS' field tddat-cclass\r\n"
    "        id 'ACTVT' field '03'.\r\n"
    "    endif.\r\n"
    "    if sy-subrc = 0.\r\n"
    "      select single * from dd02t where tabname = listtabs-tabname\r\n"
    "        and ddlanguage = sy-langu and as4local = 'A'.\r\n"
    "      if sy-subrc <> 0.\r\n"
    "        select single * from dd02t where tabname = listtabs-tabname\r\n"
    "          and as4local = 'A'.\r\n"
    "      endif.\r\n"
    "      if sy-subrc = 0.\r\n"
    "        listtabs-ddtext = dd02t-ddtext.\r\n"
    "      else.\r\n"
    "        listtabs-ddtext = space.\r\n"
    "      endif.\r\n"
    "      perform append_data tables datatab using listtabs.\r\n"
    "    endif.\r\n"
    "  endloop.\r\n"
    "  append datatab.\r\n"
    "endform.\r\n";

constexpr int kNameMax = 30;

const char* KindCondition(char letter) {
  switch (letter) {
    case kKindTransparent: return " TABCLASS = 'TRANSP'\r\n";
    case kKindCluster: return " TABCLASS = 'CLUSTER'\r\n";
    case kKindPool: return " TABCLASS = 'POOL'\r\n";
    case kKindView: return " ( TABCLASS = 'VIEW' AND VIEWCLASS = 'D' ) \r\n";
    default: return nullptr;
  }
}

bool HasKind(const char* letters) {
  for (const char* p = letters; *p != '\0'; ++p) {
    if (KindCondition(*p) != nullptr) return true;
  }
  return false;
}

// Deletes the output table; a failure only leaves its message.
void DeleteOutputTable(ITAB_H table, char* errorText) {
  if (table != ITAB_NULL && ItDelete(table) != 0) {
    FormatRfcError(errorText, "Unable to delete table name list");
  }
}

}  // namespace

HeapString TableNameSelect(const char* filter, const char* letters, std::int32_t rowLimit) {
  char limit[64];
  std::snprintf(limit, sizeof limit, "  INTO TABLE LISTTABS UP TO %d ROWS\r\n", static_cast<int>(rowLimit));
  HeapString select;
  select += "SELECT TABNAME\r\n";
  select += "  FROM DD02L\r\n";
  select += limit;
  select += "  WHERE\r\n";
  select += "    AS4LOCAL EQ 'A'";
  select += "    AND TABNAME LIKE ";
  select += '\'';
  AppendAbapQuoted(select, *filter != '\0' ? filter : "%");
  select += '\'';
  select += "\r\n    AND ";
  bool first = true;
  for (const char* p = letters; *p != '\0'; ++p) {
    const char* condition = KindCondition(*p);
    if (condition == nullptr) continue;
    select += first ? " ( " : " OR ";
    select += condition;
    first = false;
  }
  select += " ) ORDER BY TABNAME";
  return select;
}

Result ListTableNames(SapConnection& connection, const char* filter, const char* letters,
                      char** names, std::uint16_t* flags, std::int32_t* count, char* errorText) {
  const std::int32_t wanted = *count;
  ITAB_H output = ItCreate("LISTTABS", kOutputLineLength, 0, 0);
  if (output == ITAB_NULL) {
    FormatRfcError(errorText, "Unable to create table-name list");
    return kFailed;
  }
  if (!HasKind(letters)) {
    *count = 0;
    DeleteOutputTable(output, errorText);
    return kOk;
  }
  Result result = kOutOfMemory;
  try {
    const HeapString select = TableNameSelect(filter, letters, wanted);
    HeapString partC(kPartCHead);
    partC += kAppendDataForm;
    result = RunDictionaryProgram(connection, kPartA, select.c_str(), partC.c_str(), &output,
                                  errorText);
  } catch (const std::bad_alloc&) {
    result = kOutOfMemory;
  }
  if (result == kOk) {
    ProgramOutputReader reader(output, 0);
    const std::int32_t written =
        ReadNameEntries(reader, wanted, kNameMax, kTableEntrySize, names, flags);
    if (written < 0) {
      result = kOutOfMemory;
    } else {
      *count = written;
    }
  }
  DeleteOutputTable(output, errorText);
  return result;
}

}  // namespace r3
