// Data files of a query made in memory, as the open and the report engine
// leave them: a DataFileHandle with its own row set of field descriptions,
// and the DataFileInfo with one FieldInfo per field whose use flags and
// offsets a test sets. Also the report engine's condition and link records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/data_file_open.h"
#include "hand_made_row_set.h"
#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "model/cluster_info.h"
#include "model/column_layout.h"
#include "model/data_file_handle.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "query/query_view.h"
#include "remote/program_lines.h"
#include "report_files.h"

namespace query_test {

struct Field {
  const char* name;
  char type;
  int length;
};

using Lines = std::vector<std::string>;

inline Lines LinesOf(const r3::ProgramLines& lines) {
  Lines out;
  for (const auto& line : lines) out.emplace_back(line.text);
  return out;
}

// One data file of a query.
class TestDataFile {
 public:
  TestDataFile(const char* name, std::vector<Field> fields, std::int32_t tableClass = r3::kTransparentTable,
               bool hasClient = false)
      : fields_(std::move(fields)) {
    handle_ = new r3::DataFileHandle;
    std::snprintf(handle_->name, sizeof handle_->name, "%s", name);
    handle_->tableClass = tableClass;
    handle_->hasClient = hasClient ? 1 : 0;
    std::vector<r3test::DescribedField> described;
    infos_.resize(fields_.size());
    for (std::size_t j = 0; j < fields_.size(); ++j) {
      const Field& f = fields_[j];
      described.push_back({f.name, f.type, f.length, ""});
      r3::SapTypeMapping mapping = r3::MapSapType(f.type, f.length);
      r3::FieldInfo& info = infos_[j];
      std::memset(&info, 0, sizeof info);
      names_.emplace_back(f.name);
      info.name = names_.back().data();
      info.valueType = mapping.type;
      info.valueSize = mapping.size;
      info.altType = 11;
      info.displayLength = static_cast<std::uint16_t>(r3::DisplayLengthOf(f.type, f.length));
    }
    handle_->rowSet = r3test::MakeRowSet(name, described, r3test::RowSetStage::kOpened);
    EXPECT_NE(handle_->rowSet, nullptr);
    tableName_ = name;
    std::memset(&info_, 0, sizeof info_);
    info_.word0 = 1;
    info_.tableName = tableName_.data();
    info_.fieldCount = static_cast<std::uint16_t>(fields_.size());
    info_.fields = infos_.data();
  }
  ~TestDataFile() { r3::CloseDataFile(&handle_); }
  TestDataFile(const TestDataFile&) = delete;
  TestDataFile& operator=(const TestDataFile&) = delete;

  // Makes the data file an ABAP data cluster.
  void MakeCluster(const char* dbName, const char* areaId, const char* pieceName, char pieceClass,
                   const char* refTable, const char* refField, int keyCount) {
    auto* cluster = static_cast<r3::ClusterInfo*>(r3::HeapAllocateZeroed(sizeof(r3::ClusterInfo)));
    std::snprintf(cluster->dbName, sizeof cluster->dbName, "%s", dbName);
    std::snprintf(cluster->areaId, sizeof cluster->areaId, "%s", areaId);
    std::snprintf(cluster->pieceName, sizeof cluster->pieceName, "%s", pieceName);
    cluster->pieceClass[0] = pieceClass;
    std::snprintf(cluster->refTable, sizeof cluster->refTable, "%s", refTable);
    std::snprintf(cluster->refField, sizeof cluster->refField, "%s", refField);
    cluster->keyCount = keyCount;
    handle_->cluster = cluster;
    handle_->tableClass = r3::kDataCluster;
  }

  // Delivers field j in record 1 (and counts it as the report engine does).
  TestDataFile& Use1(int j, std::uint16_t offset = 0) {
    infos_[static_cast<std::size_t>(j)].usedInRecord1 = 1;
    infos_[static_cast<std::size_t>(j)].offsetInRecord1 = offset;
    ++info_.record1FieldCount;
    return *this;
  }
  TestDataFile& Use2(int j, std::uint16_t offset = 0) {
    infos_[static_cast<std::size_t>(j)].usedInRecord2 = 1;
    infos_[static_cast<std::size_t>(j)].offsetInRecord2 = offset;
    ++info_.record2FieldCount;
    return *this;
  }

  r3::DataFileHandle* handle() { return handle_; }
  r3::DataFileInfo* info() { return &info_; }
  r3::FieldInfo& field(int j) { return infos_[static_cast<std::size_t>(j)]; }

 private:
  std::vector<Field> fields_;
  std::deque<std::string> names_;
  std::vector<r3::FieldInfo> infos_;
  std::string tableName_;
  r3::DataFileInfo info_;
  r3::DataFileHandle* handle_;
};

// The query's arrays, in query order.
struct TestQuery {
  std::vector<r3::DataFileHandle*> dataFiles;
  std::vector<r3::DataFileInfo*> infos;
  std::vector<r3::TableLink*> links;
  std::vector<r3::SelectionCondition*> conditions;

  explicit TestQuery(std::initializer_list<TestDataFile*> files) {
    for (TestDataFile* f : files) {
      dataFiles.push_back(f->handle());
      infos.push_back(f->info());
    }
  }
  int count() const { return static_cast<int>(dataFiles.size()); }
  int linkCount() const { return static_cast<int>(links.size()); }
  int conditionCount() const { return static_cast<int>(conditions.size()); }
  // The view the query export makes of these records.
  r3::QueryView View(bool runNow = true) const {
    return {.dataFiles = dataFiles, .infos = infos, .links = links, .conditions = conditions, .runNow = runNow};
  }
};

// A link over the given pairs.
inline r3::TableLink MakeLink(TestDataFile& from, TestDataFile& to,
                              const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs,
                              std::uint16_t joinType = r3::kEqualJoin) {
  return r3test::MakeLink(from.info(), to.info(), pairs, joinType);
}

// A query state on the data files, as the query export makes it before it
// writes the read forms.
inline r3::QueryState* AttachNewState(TestQuery& query) {
  r3::QueryState* state = new r3::QueryState;
  state->rowSet = new r3::RowSet;
  for (r3::DataFileHandle* f : query.dataFiles) r3::AttachQueryState(*f, state);
  return state;
}

}  // namespace query_test
