// Generating the program of a big query: 10 data files of 50 fields each,
// every field delivered, each data file linked to the one before it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dictionary/data_file_open.h"
#include "frame/driver_heap.h"
#include "hand_made_row_set.h"
#include "query/program_frame.h"
#include "remote/program_lines.h"
#include "interface/query_records.h"
#include "model/column_layout.h"
#include "model/data_file_handle.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "query/program_frame.h"
#include "query/read_forms.h"
#include "remote/program_lines.h"

namespace {

constexpr int kDataFiles = 10;
constexpr int kFields = 50;

// One opened data file and the report engine's information about it, every
// field marked for record 1 and the first five also for record 2.
class DataFile {
 public:
  explicit DataFile(int t) : name_("ZTAB" + std::to_string(t)), infos_(kFields) {
    static const char kTypes[] = {'C', 'N', 'P', 'D', 'T', 'I', 'C', 'C', 'F', 's'};
    handle_ = r3::HeapNew<r3::DataFileHandle>();
    std::snprintf(handle_->name, sizeof handle_->name, "%s", name_.c_str());
    std::vector<r3test::DescribedField> described;
    std::uint16_t offset1 = 0, offset2 = 0;
    for (int j = 0; j < kFields; ++j) {
      char name[16];
      std::snprintf(name, sizeof name, "FIELD%02d", j);
      const char type = kTypes[j % 10];
      const r3test::DescribedField& d =
          described.emplace_back(r3test::DescribedField{name, type, type == 'C' ? 10 + j : 8, ""});
      names_.emplace_back(d.name);
      r3::SapTypeMapping mapping = r3::MapSapType(d.type, d.length);
      r3::FieldInfo& info = infos_[static_cast<std::size_t>(j)];
      std::memset(&info, 0, sizeof info);
      info.name = names_.back().data();
      info.valueType = mapping.type;
      info.valueSize = mapping.size;
      info.altType = 11;
      info.displayLength = static_cast<std::uint16_t>(r3::DisplayLengthOf(d.type, d.length));
      info.usedInRecord1 = 1;
      info.offsetInRecord1 = offset1;
      offset1 = static_cast<std::uint16_t>(offset1 + mapping.size);
      if (j < 5) {
        info.usedInRecord2 = 1;
        info.offsetInRecord2 = offset2;
        offset2 = static_cast<std::uint16_t>(offset2 + info.displayLength);
      }
    }
    handle_->rowSet = r3test::MakeRowSet(name_.c_str(), described, r3test::RowSetStage::kOpened);
    std::memset(&info_, 0, sizeof info_);
    info_.word0 = 1;
    info_.tableName = name_.data();
    info_.fieldCount = kFields;
    info_.fields = infos_.data();
    info_.record1FieldCount = kFields;
    info_.record2FieldCount = 5;
  }
  ~DataFile() { r3::CloseDataFile(&handle_); }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  r3::DataFileHandle* handle() { return handle_; }
  r3::DataFileInfo* info() { return &info_; }

 private:
  std::string name_;
  std::deque<std::string> names_;
  std::vector<r3::FieldInfo> infos_;
  r3::DataFileInfo info_;
  r3::DataFileHandle* handle_;
};

void GenerateQueryProgram(benchmark::State& state) {
  std::deque<DataFile> files;
  std::vector<r3::DataFileHandle*> handles;
  std::vector<r3::DataFileInfo*> infos;
  for (int t = 0; t < kDataFiles; ++t) {
    files.emplace_back(t);
    handles.push_back(files.back().handle());
    infos.push_back(files.back().info());
  }
  // Each data file linked to the one before it by its first field.
  std::vector<r3::TableLink> links(kDataFiles - 1);
  std::vector<r3::TableLink*> linkPointers;
  for (int t = 1; t < kDataFiles; ++t) {
    r3::TableLink& link = links[static_cast<std::size_t>(t - 1)];
    std::memset(&link, 0, sizeof link);
    link.from = infos[static_cast<std::size_t>(t - 1)];
    link.to = infos[static_cast<std::size_t>(t)];
    link.pairCount = 1;
    link.joinType = r3::kEqualJoin;
    linkPointers.push_back(&link);
  }
  const r3::QueryView view{.dataFiles = handles, .infos = infos, .links = linkPointers};
  std::size_t lineCount = 0;
  for (auto _ : state) {
    r3::QueryState* query = r3::HeapNew<r3::QueryState>();
    query->rowSet = r3::HeapNew<r3::RowSet>();
    for (r3::DataFileHandle* handle : handles) r3::AttachQueryState(*handle, query);
    r3::ProgramLines mainLines, formLines;
    char errorText[255] = "";
    int result = r3::BuildProgramFrame(view, mainLines);
    if (result == 0) result = r3::BuildReadForms(view, formLines, errorText);
    if (result != 0) {
      state.SkipWithError(errorText[0] != '\0' ? errorText : "the program was not built");
      break;
    }
    lineCount = mainLines.Count() + formLines.Count();
    for (r3::DataFileHandle* handle : handles) r3::AttachQueryState(*handle, nullptr);
  }
  state.counters["lines"] = static_cast<double>(lineCount);
  state.counters["programs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GenerateQueryProgram)->Unit(benchmark::kMicrosecond);

}  // namespace
