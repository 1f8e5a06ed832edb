// The data files of one report as the report engine holds them, driven
// through the exports: opened with their information, their fields marked
// for record buffers 1 and 2, linked, run as one query and read record by
// record. Each step answers the export's result; what a result that is not
// 0 means (a failed test, or a fault to note) is the caller's to say.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "interface/exports.h"
#include "interface/join_type.h"

namespace r3test {

// Pairs of field names, from one data file to another, for a link.
using FieldPairs = std::vector<std::pair<const char*, const char*>>;
// Ranges of a condition, low to high; null for an open end.
using Bounds = std::vector<std::pair<const char*, const char*>>;

// The report engine's buffers of one data file: record buffers 1 and 2
// with their null flags, and the fields marked for each (as indexes, in
// field order).
struct RecordBuffers {
  std::vector<unsigned char> record1, record2;
  std::vector<std::uint16_t> nulls1, nulls2;
  std::vector<int> used1, used2;
};

// A selection condition on a text field whose values and ranges live with
// it; a copy has its own.
struct TextCondition {
  TextCondition(const char* table, const char* field, Bounds bounds, bool include = true);
  TextCondition(const TextCondition& other)
      : TextCondition(other.table, other.field, other.bounds, other.include) {}
  TextCondition& operator=(const TextCondition&) = delete;

  const char* table;
  const char* field;
  Bounds bounds;
  bool include;
  std::vector<std::string> values;
  std::vector<r3::ValueRange> ranges;
  r3::SelectionCondition record{};
};

// A link from one data file to another over pairs of field indexes; the
// record holds ten pairs, pairCount says how many were given.
r3::TableLink MakeLink(r3::DataFileInfo* from, r3::DataFileInfo* to,
                       const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs,
                       std::uint16_t joinType = r3::kEqualJoin);

// What the query export takes besides the data files.
struct QueryParts {
  std::vector<r3::TableLink*> links;
  std::vector<r3::SelectionCondition*> conditions;
  int runNow = 1;
  std::vector<r3::IndexChoice*> choices;
};

class ReportFiles {
 public:
  explicit ReportFiles(r3::SapConnection* connection = nullptr) : connection_(connection) {}
  ~ReportFiles() { Release(); }
  ReportFiles(const ReportFiles&) = delete;
  ReportFiles& operator=(const ReportFiles&) = delete;

  void SetConnection(r3::SapConnection* connection) { connection_ = connection; }
  r3::SapConnection* Connection() const { return connection_; }

  // Opens the data file name and fetches its information: the first result
  // that is not 0, or 0; when the open fails, errorText (if given) gets its
  // text. Once the open succeeded the data file takes the next index,
  // Count() - 1, also when the fetch failed, so that Release closes it.
  int Open(const char* name, std::string* errorText = nullptr);
  int Count() const { return static_cast<int>(handles.size()); }
  // Every data file's index, in order.
  std::vector<int> All() const;

  // The index of field in data file t's information; a field it does not
  // have fails the current test and gives 0.
  int FieldIndex(int t, const char* field) const;
  // Marks the fields for record buffer 1 or 2 of data file t: with those
  // marked before, in field order, at offsets one after the other (buffer 2
  // takes string forms with their NUL), and sizes the buffers to match.
  void Use(int t, int record, const std::vector<const char*>& fields);
  r3::TableLink Link(int from, int to, const FieldPairs& pairs, std::uint16_t joinType = r3::kEqualJoin) const;

  // Builds the query on the data files `files`, in that order, and runs it
  // or keeps it (parts.runNow); errorText has the export's 255 bytes.
  int Run(const std::vector<int>& files, QueryParts parts, char* errorText);
  // One read of data file t into its buffers, as they are.
  int Read(int t, std::uint16_t* recordRead, std::uint32_t* reserved, char* errorText);

  // Frees the information and closes the data files; then there are none.
  void Release();

  std::vector<r3::DataFileHandle*> handles;
  std::vector<r3::DataFileInfo*> infos;
  std::vector<RecordBuffers> buffers;

 private:
  r3::SapConnection* connection_;
};

}  // namespace r3test
