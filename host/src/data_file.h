// One opened data file (table, view or ABAP data cluster) and the field
// information the driver handed out for it, from the open to the close.
#pragma once

#include <string>
#include <vector>

#include "connection.h"

namespace host {

struct FieldView {
  std::string name;
  std::string description;  // in the logon language, as the driver's 8-bit text
  std::uint16_t valueType = 0;
  std::uint16_t valueSize = 0;
  std::uint16_t displayLength = 0;
};

class DataFile {
 public:
  // Opens the data file by its name from the table list ("MARA", "MARA-text",
  // "CL PAYROLL_NOTE") and fetches its field information.
  DataFile(const Connection& connection, const std::string& name);
  // Frees the field information and closes the data file.
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& name() const { return name_; }
  r3::DataFileHandle* handle() const { return handle_; }
  // The record the report engine keeps and marks for a query.
  r3::DataFileInfo* info() const { return info_; }
  std::size_t fieldCount() const { return info_->fieldCount; }
  FieldView Field(std::size_t index) const;
  // The field's index, case-insensitively; -1 when there is none.
  int FindField(const std::string& fieldName) const;
  // Clears every use mark of an earlier query.
  void ClearMarks();
  const Connection& connection() const { return connection_; }

 private:
  const Connection& connection_;
  std::string name_;
  r3::DataFileHandle* handle_ = nullptr;
  r3::DataFileInfo* info_ = nullptr;
};

// The single-field indexes the driver offers for a data file: the field
// numbers of their key fields, freed again through the driver.
class IndexListView {
 public:
  explicit IndexListView(const DataFile& dataFile);
  ~IndexListView();
  IndexListView(const IndexListView&) = delete;
  IndexListView& operator=(const IndexListView&) = delete;

  r3::IndexList* list() const { return list_; }
  // The position of the index whose first key field is field; -1 when none.
  int IndexOnField(std::size_t field) const;
  std::vector<std::vector<std::uint16_t>> KeyFields() const;

 private:
  const DriverExports& api_;
  r3::IndexList* list_ = nullptr;
};

}  // namespace host
