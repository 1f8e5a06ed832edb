// Listing the ABAP data clusters of the server's ZCLUSTDATA that the user
// may display.
#include "dictionary/cluster_name_list.h"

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

constexpr char kPartAHead[] =
    "program generated.\r\n"
    "TABLES: ZCLUSTDATA, DD02T, TDDAT, TFDIR.\r\n"
    "data: begin of ln_res,\r\n"
    "  name(33) type c,\r\n"
    "  descr like dd02t-ddtext,\r\n"
    "end of ln_res.\r\n";

constexpr char kPartATail[] = "FORM getdata tables datatab structure zqdtab1024.\r\n";

// A cluster is listed only when the user may display its cluster database
// table, as the open checks it: by the security module when the system has
// one, else by S_TABU_DIS for the table's group.
constexpr char kPartBCheck[] =
    "  select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.\r\n"
    "  if sy-subrc eq 0.\r\n"
    "    call function 'Z_QDL_CHECK_TABSEC'\r\n"
    "      exporting qdtabname = ZCLUSTDATA-DBNAME\r\n"
    "      exceptions kvr_security_error.\r\n"
    "  else.\r\n"
    "    select single * from tddat where tabname = ZCLUSTDATA-DBNAME.\r\n"
    "    if sy-subrc <> 0 or tddat-cclass = space.\r\n"
    "      tddat-cclass = '&NC&'.\r\n"
    "    endif.\r\n"
    "    authority-check object 'S_TABU_DIS'\r\n"
    "      id 'DICBERCLS' field tddat-cclass\r\n"
    "      id 'ACTVT' field '03'.\r\n"
    "  endif.\r\n"
    "  check sy-subrc = 0.\r\n";

// Each row becomes "CL " and its display name, and the text of its
// reference table (logon language, else any) unless the piece is one field.
constexpr char kPartBTail[] =
    "  if ZCLUSTDATA-PIECECLASS NE 'B'.\r\n"
    "    SELECT SINGLE * FROM DD02T WHERE TABNAME\r\n"
    "      EQ ZCLUSTDATA-REFTAB AND DDLANGUAGE EQ SY-LANGU.\r\n"
    "    if sy-subrc NE 0.\r\n"
    "      SELECT SINGLE * FROM DD02T WHERE TABNAME\r\n"
    "        EQ ZCLUSTDATA-REFTAB.\r\n"
    "    endif.\r\n"
    "    if sy-subrc = 0. \r\n"
    "      ln_res-descr = dd02t-ddtext.\r\n"
    "    else.\r\n"
    "      ln_res-descr = space.\r\n"
    "    endif.\r\n"
    "  else.\r\n"
    "    ln_res-descr = space.\r\n"
    "  endif.\r\n"
    "  perform append_data tables datatab using ln_res.\r\n"
    "ENDSELECT.\r\n"
    "append datatab.\r\n"
    "endform.\r\n";

constexpr int kNameMax = 33;

}  // namespace

HeapString ClusterNameSelect(const char* pattern) {
  char concatenate[96];
  std::snprintf(concatenate, sizeof concatenate,
                "  concatenate '%s' ZCLUSTDATA-DISPNAME into ln_res-name \r\n", "CL ");
  HeapString partB("SELECT * from ZCLUSTDATA WHERE DISPNAME LIKE\r\n");
  partB += '\'';
  AppendAbapQuoted(partB, *pattern != '\0' ? pattern : "%");
  partB += "'.\r\n";
  partB += kPartBCheck;
  partB += concatenate;
  partB += "    separated by ' '.\r\n";
  partB += kPartBTail;
  return partB;
}

Result ListClusterNames(SapConnection& connection, const char* pattern, const char* /*ignored*/,
                        char** names, std::uint16_t* flags, std::int32_t* count,
                        std::int32_t capacity, char* errorText) {
  ITAB_H output = ItCreate("LISTTABS", kOutputLineLength, 0, 0);
  if (output == ITAB_NULL) {
    FormatRfcError(errorText, "Unable to create cluster-key list");
    return kFailed;
  }
  Result result = kOutOfMemory;
  try {
    HeapString partA(kPartAHead);
    partA += kAppendDataForm;
    partA += kPartATail;
    const HeapString partB = ClusterNameSelect(pattern);
    result = RunDictionaryProgram(connection, partA.c_str(), partB.c_str(), "", &output, errorText);
  } catch (const std::bad_alloc&) {
    result = kOutOfMemory;
  }
  if (result == kOk) {
    ProgramOutputReader reader(output, 0);
    const std::int32_t start = *count < 0 ? 0 : *count;
    std::int32_t room = capacity - start;
    if (room < 0) room = 0;
    const std::int32_t added = ReadNameEntries(reader, room, kNameMax, kClusterEntrySize,
                                               names + start, flags + start);
    if (added < 0) {
      result = kOutOfMemory;
    } else {
      *count = start + added;
    }
  }
  if (ItDelete(output) != 0) FormatRfcError(errorText, "Unable to delete cluster key list");
  return result;
}

}  // namespace r3
