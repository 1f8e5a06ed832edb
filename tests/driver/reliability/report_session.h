// A report through the exports as the report engine drives it, made to run
// again and again under faults: every step records the first result that
// is not 0 and the session then does nothing more but release what it
// holds (free the information, close the data files), so that a run under
// any fault ends with nothing left behind. The values read are kept as
// text, to compare a run under a fault with one without.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/exports.h"
#include "report_files.h"

namespace r3test {

class ReportSession {
 public:
  explicit ReportSession(r3::SapConnection* connection) : files_(connection) {}
  ReportSession(const ReportSession&) = delete;
  ReportSession& operator=(const ReportSession&) = delete;

  // True while every step has answered 0.
  bool Ok() const { return result_ == 0; }
  int Result() const { return result_; }
  const std::string& ErrorText() const { return errorText_; }
  // What the steps delivered, one line per value group.
  const std::string& Data() const { return data_; }
  void Note(const std::string& line) { data_ += line + "\n"; }
  // Takes the result of a step; the first that is not 0 stays.
  bool Check(int result, const char* errorText = nullptr);

  // Opens a data file and fetches its information; returns its index.
  int Open(const char* name);
  // Notes the fields of data file t (names, types, sizes) and its indexes.
  void Describe(int t);
  // Marks the fields for record buffer 1 or 2, one after the other.
  void Use(int t, int record, const std::vector<const char*>& fields);
  int FieldIndex(int t, const char* field) const { return files_.FieldIndex(t, field); }
  r3::TableLink Link(int from, int to, const FieldPairs& pairs, std::uint16_t joinType = r3::kEqualJoin);
  void Run(std::vector<r3::TableLink*> links = {}, std::vector<r3::SelectionCondition*> conditions = {},
           int runNow = 1, std::vector<r3::IndexChoice*> choices = {});
  // Reads data file t to the end and, for every record, the later data
  // files once; with memos, fetches the text of every memo value.
  void ReadAll(int t, std::vector<int> later = {}, bool memos = false);
  // Every record of one lookup on data file t.
  void LookUp(int t, const char* value);
  // Frees the information and closes the data files (once).
  void Release() { files_.Release(); }

  r3::SapConnection* Connection() const { return files_.Connection(); }
  r3::DataFileHandle* Handle(int t) const { return files_.handles[static_cast<std::size_t>(t)]; }
  r3::DataFileInfo* Info(int t) const { return files_.infos[static_cast<std::size_t>(t)]; }

 private:
  void NoteRecord(int t, bool memos);

  ReportFiles files_;
  int result_ = 0;
  std::string errorText_;
  std::string data_;
};

}  // namespace r3test
