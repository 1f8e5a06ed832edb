// The frame's fixed lines are the program's own text, kept here blank for
// blank. The item writer writes every value with the length it really has:
// integers of every width with their sign, every short value measured by
// strlen, and long values whole, byte for byte and across output lines,
// behind the length their length component holds.
#include "query/program_frame.h"

#include <cstdio>
#include <new>

#include "model/cluster_info.h"
#include "model/field_description.h"
#include "model/row_set.h"
#include "query/query_names.h"
#include "query/read_forms.h"
#include "remote/query_refusal.h"

namespace r3 {
namespace {

const char* const kGetdataEnd[] = {
    "append datatab. clear datatab.",
    "data: len(11) type n.",
    "len = strlen( reccount ).",
    "shift len left deleting leading '0'.",
    "concatenate len ':' reccount ':' into datatab-text.",
    "insert datatab index 1.",
    "endform.",
};

const char* const kProcessStruct[] = {
    "FORM processstruct tables datatab structure zqdtab1024 using datastruct.",
    "reccount = reccount + 1.",
    "field-symbols <fs>.",
    "do.",
    "assign component sy-index of structure datastruct to <fs>.",
    "if sy-subrc <> 0. exit. endif.",
    "perform append_data tables datatab using <fs>.",
    "enddo.",
    "endform.",
    " ",
};

const char* const kAppendData[] = {
    "form append_data tables dt structure zqdtab1024 using ln.",
    "  statics: index type i value 1.",
    "  data: len(11) type n, buffer(1024), mt,",
    "        width type i, tot type i, idx type i.",
    "  data: midx type i, room type i, pos type i.",
    "  field-symbols: <f1>, <f2>.",
    "  do.",
    "    assign component sy-index of structure ln to <f1>.",
    "    if sy-subrc <> 0. exit. endif.",
    "    describe field <f1> length len.",
    "    describe field <f1> type mt.",
    "    if len > 255.",
    "      idx = sy-index - 1.",
    "      assign component idx of structure ln to <f2>.",
    "      if sy-subrc <> 0. exit. endif.",
    // The length its length field holds, then the value column by column,
    // filling each line before it goes on in the next, so that blanks at
    // its end and at line ends stay.
    "      width = <f2>.",
    "      if width > len. width = len. endif.",
    "      if width < 0. width = 0. endif.",
    "      len = width.",
    "      shift len left deleting leading '0'.",
    "      room = strlen( len ) + 1.",
    "      pos = index + room.",
    "      if pos > 1025. append dt. clear dt. index = 1. endif.",
    "      concatenate dt-text len ':' into dt-text.",
    "      index = index + room.",
    "      midx = 0.",
    "      while width > 0.",
    "        if index > 1024. append dt. clear dt. index = 1. endif.",
    "        room = 1025 - index.",
    "        if room > width. room = width. endif.",
    "        pos = index - 1.",
    "        dt-text+pos(room) = <f1>+midx(room).",
    "        midx = midx + room. width = width - room. index = index + room.",
    "      endwhile.",
    "      if index > 1024. append dt. clear dt. index = 1. endif.",
    "      pos = index - 1.",
    "      dt-text+pos(1) = ':'.",
    "      index = index + 1.",
    "      continue.",
    "    else.",
    "      idx = sy-index + 1.",
    "      assign component idx of structure ln to <f2>.",
    "      if sy-subrc = 0.",
    "        describe field <f2> length width.",
    "        if width > 255. continue. endif.",
    "      endif.",
    "      buffer = <f1>.",
    "      if mt = 'I' or mt = 'P' or mt = 'F' or mt = 's' or mt = 'b'.",
    "        shift buffer left deleting leading space.",
    "        len = strlen( buffer ).",
    "      else.",
    "        len = strlen( buffer ).",
    "      endif.",
    "      shift len left deleting leading '0'.",
    "      width = len + 2 + strlen( len ).",
    "    endif.",
    "    tot = index + width.",
    "    if tot <= 1024.",
    "      concatenate dt-text len ':' buffer ':' into dt-text.",
    "      index = index + width.",
    "    else.",
    "      append dt. clear dt. index = 1.",
    "      concatenate len ':' buffer ':' into dt-text.",
    "      index = index + width.",
    "    endif.",
    "  enddo.",
    "endform.",
};

template <std::size_t N>
void AppendAll(ProgramLines& lines, const char* const (&texts)[N]) {
  for (const char* text : texts) lines.Append(text);
}

// The SAP table whose name the TABLES line declares for the data file.
const char* DeclaredTable(const DataFileHandle& dataFile) {
  if (dataFile.tableClass == kDataCluster && dataFile.cluster != nullptr) return dataFile.cluster->dbName;
  return dataFile.name;
}

const FieldDescription& Description(const DataFileHandle& dataFile, int j) {
  return dataFile.rowSet->Descriptions()[j];
}

// Component lines name a table and a field of up to 30 characters each:
// with a position of four digits they no longer fit in one source line and
// are broken at a blank.
void WriteTableComponent(ProgramLines& lines, const DataFileHandle& dataFile,
                         const DataFileInfo& info, int j, int n) {
  char line[256];
  if (IsLongField(info.fields[j]) && j > 0) {
    std::snprintf(line, sizeof line, "%da like %s-%s,", n, dataFile.name, Description(dataFile, j - 1).name);
    lines.AppendBroken(line);
  }
  std::snprintf(line, sizeof line, "%d like %s-%s,", n, dataFile.name, Description(dataFile, j).name);
  lines.AppendBroken(line);
}

void WriteClusterComponent(ProgramLines& lines, const DataFileHandle& dataFile,
                           const DataFileInfo& info, int j, int n) {
  const ClusterInfo& cluster = *dataFile.cluster;
  char line[256];
  const FieldDescription& d = Description(dataFile, j);
  if (j < cluster.keyCount) {
    std::snprintf(line, sizeof line, "%d(%d) type %c,", n, static_cast<int>(d.length), d.type);
    lines.Append(line);
    return;
  }
  // A cluster has no length field of its own: a long data field gets one.
  if (IsLongField(info.fields[j])) {
    std::snprintf(line, sizeof line, "%da type i,", n);
    lines.Append(line);
  }
  if (cluster.pieceClass[0] == 'B') {
    if (cluster.refTable[0] != '\0') {
      std::snprintf(line, sizeof line, " %d like %s-%s,", n, cluster.refTable, cluster.refField);
    } else {
      const FieldDescription& first = Description(dataFile, cluster.keyCount);
      if (first.type == '$') {
        std::snprintf(line, sizeof line, "%d(%d) type P,", n, static_cast<int>(first.length));
      } else {
        std::snprintf(line, sizeof line, "%d(%d) type %c,", n, static_cast<int>(first.length), first.type);
      }
    }
  } else {
    std::snprintf(line, sizeof line, " %d like %s-%s,", n, cluster.refTable, d.name);
  }
  lines.AppendBroken(line);
}

// The components of the data file: the fields it delivers in record 1, then
// those in record 2; a data file that delivers none has its read-only field.
void WriteComponents(ProgramLines& lines, const DataFileHandle& dataFile, const DataFileInfo& info) {
  auto write = [&](int j, int n) {
    if (dataFile.tableClass == kDataCluster) {
      WriteClusterComponent(lines, dataFile, info, j, n);
    } else {
      WriteTableComponent(lines, dataFile, info, j, n);
    }
  };
  if (DeliversNoField(info)) {
    const int j = ReadOnlyField(dataFile, info);
    if (j >= 0) write(j, 0);
    return;
  }
  int n = 0;
  for (int record = 1; record <= 2; ++record) {
    for (int j = 0; j < info.fieldCount; ++j) {
      const FieldInfo& field = info.fields[j];
      if ((record == 1 ? field.usedInRecord1 : field.usedInRecord2) == 0) continue;
      write(j, n++);
    }
  }
}

void WriteFrame(const QueryView& query, ProgramLines& lines) {
  char line[256];
  lines.Append("program generated.");
  lines.Append("data: reccount(11) type n value '0'.");
  lines.Append("TABLES: TDDAT, TFDIR.");
  for (int t = 0; t < query.TableCount(); ++t) {
    const char* table = DeclaredTable(*query.dataFiles[t]);
    bool declared = EqualsIgnoringCase(table, "TDDAT") || EqualsIgnoringCase(table, "TFDIR");
    for (int u = 0; u < t && !declared; ++u) {
      declared = EqualsIgnoringCase(table, DeclaredTable(*query.dataFiles[u]));
    }
    if (declared) continue;
    std::snprintf(line, sizeof line, "TABLES %s.", table);
    lines.Append(line);
  }
  lines.Append("data: begin of content,");
  for (int t = 0; t < query.TableCount(); ++t) {
    std::snprintf(line, sizeof line, "begin of %d,", t);
    lines.Append(line);
    WriteComponents(lines, *query.dataFiles[t], *query.infos[t]);
    std::snprintf(line, sizeof line, "end of %d,", t);
    lines.Append(line);
  }
  lines.Append("end of content.");
  lines.Append("FORM getdata tables datatab structure zqdtab1024.");
  // The forms nest in query order, so getdata starts with the first data file.
  lines.Append("perform get_0 tables datatab.");
  AppendAll(lines, kGetdataEnd);
  AppendAll(lines, kProcessStruct);
  AppendAll(lines, kAppendData);
}

}  // namespace

bool IsLongField(const FieldInfo& field) noexcept { return field.displayLength > 256; }

Result BuildProgramFrame(const QueryView& query, ProgramLines& mainLines, char* errorText) noexcept {
  mainLines.Clear();
  try {
    WriteFrame(query, mainLines);
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

}  // namespace r3
