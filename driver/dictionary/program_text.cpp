// Pieces shared by the dictionary programs.
#include "dictionary/program_text.h"

#include <cstring>

namespace r3 {

const char kDisplayCheckOfName[] =
    "select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.\r\n"
    "if sy-subrc eq 0.\r\n"
    "  call function 'Z_QDL_CHECK_TABSEC'\r\n"
    "    exporting qdtabname = name\r\n"
    "    exceptions kvr_security_error.\r\n"
    "else.\r\n"
    "  select single * from tddat where tabname = name.\r\n"
    "  if sy-subrc <> 0 or tddat-cclass = space.\r\n"
    "    tddat-cclass = '&NC&'.\r\n"
    "  endif.\r\n"
    "  authority-check object 'S_TABU_DIS'\r\n"
    "    id 'DICBERCLS' field tddat-cclass\r\n"
    "    id 'ACTVT' field '03'.\r\n"
    "endif.\r\n"
    "if sy-subrc NE 0. raise KVR_SECURITY_ERROR. endif.\r\n";

const char kAppendDataForm[] =
    " \r\n"
    "form append_data tables dt structure zqdtab1024 using ln.\r\n"
    "  statics: index type i value 1.\r\n"
    "  data: len(11) type n, buffer(1024),\r\n"
    "        width type i, tot type i.\r\n"
    "  field-symbols: <f>.\r\n"
    "  do.\r\n"
    "    assign component sy-index of structure ln to <f>.\r\n"
    "    if sy-subrc <> 0. exit. endif.\r\n"
    "    buffer = <f>.\r\n"
    "    shift buffer left deleting leading space.\r\n"
    "    len = strlen( buffer ).\r\n"
    "    shift len left deleting leading '0'.\r\n"
    "    width = strlen( len ) + 2 + len.\r\n"
    "    tot = index + width.\r\n"
    "    if tot > 1024 and index > 1.\r\n"
    "      append dt.\r\n"
    "      clear dt.\r\n"
    "      index = 1.\r\n"
    "    endif.\r\n"
    "    concatenate dt-text len ':' buffer ':' into dt-text.\r\n"
    "    index = index + width.\r\n"
    "  enddo.\r\n"
    "endform.\r\n";

void AppendAbapQuoted(HeapString& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\'') out += '\'';
    out += *p;
  }
}

void CopyNameBeforeDash(char* dest, const char* name, int maxLength) noexcept {
  int length = 0;
  while (length < maxLength && name[length] != '\0' && name[length] != '-') ++length;
  std::memcpy(dest, name, static_cast<std::size_t>(length));
  dest[length] = '\0';
}

}  // namespace r3
