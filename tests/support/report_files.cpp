#include "report_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace r3test {

TextCondition::TextCondition(const char* tableName, const char* fieldName, Bounds given, bool included)
    : table(tableName), field(fieldName), bounds(std::move(given)), include(included) {
  // Reserved up front: the ranges point into the values.
  values.reserve(bounds.size() * 2);
  for (const auto& [low, high] : bounds) {
    const char* lowText = low != nullptr ? values.emplace_back(low).c_str() : nullptr;
    const char* highText = high != nullptr ? values.emplace_back(high).c_str() : nullptr;
    ranges.push_back({lowText, 1, highText, 1});
  }
  record = {table, field, 11, 0, static_cast<std::int16_t>(include ? 1 : 0),
            static_cast<std::uint16_t>(ranges.size()), ranges.data()};
}

r3::TableLink MakeLink(r3::DataFileInfo* from, r3::DataFileInfo* to,
                       const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs,
                       std::uint16_t joinType) {
  r3::TableLink link;
  std::memset(&link, 0, sizeof link);
  link.from = from;
  link.to = to;
  for (std::size_t p = 0; p < pairs.size() && p < std::size(link.fromFields); ++p) {
    link.fromFields[p] = pairs[p].first;
    link.toFields[p] = pairs[p].second;
  }
  link.pairCount = static_cast<std::uint16_t>(pairs.size());
  link.joinType = joinType;
  return link;
}

int ReportFiles::Open(const char* name, std::string* errorText) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", name);
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  char text[255] = "";
  const int opened = SQLOpenDataFileIfRecognizedVer19(connection_, 0, buffer, 0, 0, &recognised, &handle, text);
  if (opened != 0) {
    if (errorText != nullptr) *errorText = text;
    return opened;
  }
  r3::DataFileInfo* info = nullptr;
  const int fetched = SQLFetchDataFileInfo(handle, 0, &info, 0);
  handles.push_back(handle);
  infos.push_back(info);
  buffers.emplace_back();
  return fetched;
}

std::vector<int> ReportFiles::All() const {
  std::vector<int> all(handles.size());
  for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<int>(t);
  return all;
}

int ReportFiles::FieldIndex(int t, const char* field) const {
  const r3::DataFileInfo& info = *infos[static_cast<std::size_t>(t)];
  for (int j = 0; j < info.fieldCount; ++j) {
    if (std::strcmp(info.fields[j].name, field) == 0) return j;
  }
  ADD_FAILURE() << "no field " << field;
  return 0;
}

void ReportFiles::Use(int t, int record, const std::vector<const char*>& fields) {
  RecordBuffers& b = buffers[static_cast<std::size_t>(t)];
  r3::DataFileInfo& info = *infos[static_cast<std::size_t>(t)];
  std::vector<int>& used = record == 1 ? b.used1 : b.used2;
  for (const char* name : fields) used.push_back(FieldIndex(t, name));
  std::sort(used.begin(), used.end());
  std::uint16_t offset = 0;
  for (int j : used) {
    r3::FieldInfo& field = info.fields[j];
    if (record == 1) {
      field.usedInRecord1 = 1;
      field.offsetInRecord1 = offset;
      offset = static_cast<std::uint16_t>(offset + field.valueSize);
    } else {
      field.usedInRecord2 = 1;
      field.offsetInRecord2 = offset;
      offset = static_cast<std::uint16_t>(offset + field.displayLength + 1);
    }
  }
  if (record == 1) {
    info.record1FieldCount = static_cast<std::uint16_t>(used.size());
    b.record1.assign(offset, 0);
    b.nulls1.assign(used.size(), 0);
  } else {
    info.record2FieldCount = static_cast<std::uint16_t>(used.size());
    b.record2.assign(offset, 0);
    b.nulls2.assign(used.size(), 0);
  }
}

r3::TableLink ReportFiles::Link(int from, int to, const FieldPairs& pairs, std::uint16_t joinType) const {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> indexes;
  for (const auto& [fromField, toField] : pairs) {
    indexes.emplace_back(static_cast<std::uint16_t>(FieldIndex(from, fromField)),
                         static_cast<std::uint16_t>(FieldIndex(to, toField)));
  }
  return MakeLink(infos[static_cast<std::size_t>(from)], infos[static_cast<std::size_t>(to)], indexes, joinType);
}

int ReportFiles::Run(const std::vector<int>& files, QueryParts parts, char* errorText) {
  std::vector<r3::DataFileHandle*> queryHandles;
  std::vector<r3::DataFileInfo*> queryInfos;
  for (int t : files) {
    queryHandles.push_back(handles[static_cast<std::size_t>(t)]);
    queryInfos.push_back(infos[static_cast<std::size_t>(t)]);
  }
  return SQLBuildAndExecSQLQueryVer20(connection_, 0, queryHandles.data(), queryInfos.data(), 0, 0, 0,
                                      parts.choices.empty() ? nullptr : parts.choices.data(),
                                      static_cast<std::int32_t>(queryHandles.size()), parts.conditions.data(),
                                      static_cast<std::int32_t>(parts.conditions.size()), parts.links.data(),
                                      static_cast<std::int32_t>(parts.links.size()), parts.runNow, 0, 0, nullptr,
                                      errorText);
}

int ReportFiles::Read(int t, std::uint16_t* recordRead, std::uint32_t* reserved, char* errorText) {
  RecordBuffers& b = buffers[static_cast<std::size_t>(t)];
  return SQLReadNextRecurringRecord(connection_, handles[static_cast<std::size_t>(t)], b.record1.data(),
                                    b.nulls1.data(), b.record2.data(), b.nulls2.data(), recordRead, reserved,
                                    errorText);
}

void ReportFiles::Release() {
  for (r3::DataFileInfo*& info : infos) SQLFreeDataFileInfo(&info, 0);
  for (r3::DataFileHandle*& handle : handles) SQLCloseDataFile(0, &handle, 0);
  handles.clear();
  infos.clear();
  buffers.clear();
}

}  // namespace r3test
