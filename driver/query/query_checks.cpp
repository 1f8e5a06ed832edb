#include "query/query_checks.h"

#include <cstring>

#include "interface/index_records.h"
#include "interface/value_type.h"
#include "model/cluster_info.h"
#include "model/column_layout.h"
#include "model/row_set.h"
#include "query/link_conditions.h"
#include "query/program_frame.h"
#include "query/query_names.h"
#include "query/read_forms.h"
#include "remote/query_refusal.h"

namespace r3 {
namespace {

const char* NameOf(const DataFileInfo& info) {
  return info.tableName != nullptr ? info.tableName : "(unnamed)";
}

bool IsAreaId(const char* text) {
  std::size_t length = std::strlen(text);
  if (length == 0 || length > 2) return false;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool IsTypeLetter(char type) {
  unsigned char c = static_cast<unsigned char>(type);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void CheckCluster(const DataFileHandle& dataFile, const DataFileInfo& info) {
  const ClusterInfo* cluster = dataFile.cluster;
  const RowSet& own = *dataFile.rowSet;
  if (cluster == nullptr) throw QueryRefused("The data cluster %.40s has no cluster header.", NameOf(info));
  if (cluster->keyCount < 0 || static_cast<std::uint32_t>(cluster->keyCount) > own.DescriptionCount()) {
    throw QueryRefused("The data cluster %.40s has a wrong number of key fields.", NameOf(info));
  }
  bool fieldPiece = cluster->pieceClass[0] == 'B';
  bool usesRefTable = !fieldPiece || cluster->refTable[0] != '\0';
  if (!IsDictionaryName(cluster->dbName) || !IsDictionaryName(cluster->pieceName) ||
      !IsAreaId(cluster->areaId) || (usesRefTable && !IsDictionaryName(cluster->refTable)) ||
      (fieldPiece && usesRefTable && !IsDictionaryName(cluster->refField))) {
    throw QueryRefused("The data cluster %.40s has a header that is not made of dictionary names.",
                       NameOf(info));
  }
  if (fieldPiece && !usesRefTable &&
      (static_cast<std::uint32_t>(cluster->keyCount) >= own.DescriptionCount() ||
       (!IsTypeLetter(own.Descriptions()[cluster->keyCount].type) &&
        own.Descriptions()[cluster->keyCount].type != '$'))) {
    throw QueryRefused("The data cluster %.40s has no data field.", NameOf(info));
  }
  for (int k = 0; k < cluster->keyCount; ++k) {
    if (!IsTypeLetter(own.Descriptions()[k].type)) {
      throw QueryRefused("The data cluster %.40s has a key field of unknown type.", NameOf(info));
    }
  }
}

// A field name that the program will hold.
void CheckWrittenName(const DataFileInfo& info, const FieldDescription& field) {
  if (!IsDictionaryName(field.name)) {
    throw QueryRefused("The field name %.40s of %.40s is not a dictionary name.", field.name, NameOf(info));
  }
}

void CheckFields(const DataFileHandle& dataFile, const DataFileInfo& info) {
  const RowSet& own = *dataFile.rowSet;
  if (info.fieldCount > own.DescriptionCount() || (info.fieldCount > 0 && info.fields == nullptr)) {
    throw QueryRefused("The field list of %.40s does not match the table on the server; open it again.",
                       NameOf(info));
  }
  for (int j = 0; j < info.fieldCount; ++j) {
    const FieldInfo& field = info.fields[j];
    const FieldDescription& description = own.Descriptions()[j];
    if (!EqualsIgnoringCase(field.name, description.name)) {
      throw QueryRefused("The field %.40s of %.40s is not the data file's field %d; open it again.",
                         field.name != nullptr ? field.name : "(unnamed)", NameOf(info), j + 1);
    }
    if (field.usedInRecord1 == 0 && field.usedInRecord2 == 0) continue;
    SapTypeMapping mapping = MapSapType(description.type, description.length);
    bool memo = mapping.type == kValueMemo && IsMemoValueType(field.valueType);
    if ((field.valueType != mapping.type && !memo) || field.valueSize != mapping.size ||
        field.displayLength != DisplayLengthOf(description.type, description.length)) {
      throw QueryRefused("The field %.40s of %.40s has changed on the server since the report was "
                         "designed; verify the report.",
                         description.name, NameOf(info));
    }
    CheckWrittenName(info, description);
    if (IsLongField(field) && dataFile.tableClass != kDataCluster) {
      if (j == 0) {
        throw QueryRefused("The long field %.40s of %.40s has no length field before it.",
                           description.name, NameOf(info));
      }
      CheckWrittenName(info, own.Descriptions()[j - 1]);
    }
  }
}

// A data file that delivers no field still reads one: it must have one that
// the program can name.
void CheckReadOnlyField(const DataFileHandle& dataFile, const DataFileInfo& info) {
  if (!DeliversNoField(info)) return;
  const int j = ReadOnlyField(dataFile, info);
  if (j < 0) throw QueryRefused("The query reads no field of %.40s, and it has none to read.", NameOf(info));
  CheckWrittenName(info, dataFile.rowSet->Descriptions()[j]);
}

bool Delivered(const FieldInfo& field) { return field.usedInRecord1 != 0 || field.usedInRecord2 != 0; }

void CheckLink(const TableLink* link, const QueryView& query) {
  if (link == nullptr) throw QueryRefused("A link of the query is missing.");
  int s = FindTableOf(query, link->from);
  int t = FindTableOf(query, link->to);
  if (s < 0 || t < 0) throw QueryRefused("A link of the query joins a table that is not in the query.");
  if (s >= t) {
    throw QueryRefused("The link from %.40s to %.40s goes against the order of the tables in the "
                       "query.",
                       NameOf(*query.infos[s]), NameOf(*query.infos[t]));
  }
  if (link->pairCount > 10) throw QueryRefused("A link of the query has more than 10 field pairs.");
  if (link->joinType < kEqualJoin || link->joinType > kNotEqualJoin) {
    throw QueryRefused("A link of the query has the unknown join type %u.", link->joinType);
  }
  const DataFileInfo& from = *query.infos[s];
  const DataFileInfo& to = *query.infos[t];
  for (int p = 0; p < link->pairCount; ++p) {
    if (link->fromFields[p] >= from.fieldCount || link->toFields[p] >= to.fieldCount) {
      throw QueryRefused("A link from %.40s to %.40s names a field that the table does not have.",
                         NameOf(from), NameOf(to));
    }
    if (link_writer::IsClientPair(*link, p, query.dataFiles[t])) continue;
    if (!Delivered(from.fields[link->fromFields[p]])) {
      throw QueryRefused("The link field %.40s of %.40s is not among the fields of the report.",
                         from.fields[link->fromFields[p]].name, NameOf(from));
    }
    CheckWrittenName(to, query.dataFiles[t]->rowSet->Descriptions()[link->toFields[p]]);
  }
}

void CheckIndexChoice(const IndexChoice* choice, const DataFileHandle& dataFile, const DataFileInfo& info) {
  if (choice == nullptr) throw QueryRefused("The table %.40s has no index choice.", NameOf(info));
  std::uint16_t chosen = choice->useChosen > 0 ? choice->chosenIndex : choice->defaultIndex;
  if (chosen >= choice->indexCount || choice->indexes == nullptr) {
    throw QueryRefused("The index chosen for %.40s is not one of its indexes.", NameOf(info));
  }
  const IndexInfo& index = choice->indexes[chosen];
  if (index.keyCount == 0 || index.keyFields == nullptr || index.keyFields[0] >= info.fieldCount) {
    throw QueryRefused("The index chosen for %.40s names no field of it.", NameOf(info));
  }
  CheckWrittenName(info, dataFile.rowSet->Descriptions()[index.keyFields[0]]);
}

}  // namespace

int LookupField(const IndexChoice& choice) noexcept {
  std::uint16_t chosen = choice.useChosen > 0 ? choice.chosenIndex : choice.defaultIndex;
  return choice.indexes[chosen].keyFields[0];
}

Result CheckQuery(const QueryView& query, char* errorText) noexcept {
  try {
    for (int t = 0; t < query.TableCount(); ++t) {
      const DataFileHandle* dataFile = query.dataFiles[t];
      const DataFileInfo* info = query.infos[t];
      if (dataFile == nullptr || info == nullptr || dataFile->rowSet == nullptr) {
        throw QueryRefused("Table %d of the query is not open.", t + 1);
      }
      for (int u = 0; u < t; ++u) {
        if (query.dataFiles[u] == dataFile) throw QueryRefused("A table stands twice in the query.");
      }
      CheckFields(*dataFile, *info);
      CheckReadOnlyField(*dataFile, *info);
      if (dataFile->tableClass == kDataCluster) CheckCluster(*dataFile, *info);
      if (!query.runNow) CheckIndexChoice(query.indexChoices[t], *dataFile, *info);
    }
    for (const TableLink* link : query.links) CheckLink(link, query);
    return kOk;
  } catch (const QueryRefused& refusal) {
    CopyRefusal(refusal, errorText);
    return kFailed;
  }
}

}  // namespace r3
