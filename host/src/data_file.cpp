#include "data_file.h"

#include <cctype>
#include <cstdio>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

bool EqualNoCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return a[i] == '\0' && i == b.size();
}

}  // namespace

DataFile::DataFile(const Connection& connection, const std::string& name) : connection_(connection) {
  const DriverExports& api = connection.api();
  char nameBuffer[256];
  const std::string latin = Utf8ToLatin1(name, "the table name \"" + name + "\"");
  if (latin.size() >= sizeof nameBuffer) throw HostError("data file name too long: " + name.substr(0, 40));
  std::snprintf(nameBuffer, sizeof nameBuffer, "%s", latin.c_str());
  std::uint16_t recognised = 0;
  char errorText[r3::kErrorTextSize + 1] = "";
  std::int32_t result = api.SQLOpenDataFileIfRecognizedVer19(connection.handle(), 0, nameBuffer, 0, 0,
                                                             &recognised, &handle_, errorText);
  if (result != 0) {
    handle_ = nullptr;
    throw DriverError("opening " + name, result, errorText);
  }
  if (handle_ == nullptr) throw HostError("the driver does not know the data file " + name);
  result = api.SQLFetchDataFileInfo(handle_, 0, &info_, 0);
  if (result != 0 || info_ == nullptr) {
    api.SQLCloseDataFile(0, &handle_, 0);
    throw DriverError("field information of " + name, result != 0 ? result : 2, "");
  }
  name_ = info_->tableName != nullptr ? Latin1ToUtf8(info_->tableName) : name;
}

DataFile::~DataFile() {
  const DriverExports& api = connection_.api();
  api.SQLFreeDataFileInfo(&info_, 0);
  api.SQLCloseDataFile(0, &handle_, 0);
}

FieldView DataFile::Field(std::size_t index) const {
  const r3::FieldInfo& field = info_->fields[index];
  FieldView view;
  view.name = field.name != nullptr ? field.name : "";
  view.description = field.description != nullptr ? field.description : "";
  view.valueType = field.valueType;
  view.valueSize = field.valueSize;
  view.displayLength = field.displayLength;
  return view;
}

int DataFile::FindField(const std::string& fieldName) const {
  for (std::size_t j = 0; j < fieldCount(); ++j) {
    const char* name = info_->fields[j].name;
    if (name != nullptr && EqualNoCase(name, fieldName)) return static_cast<int>(j);
  }
  return -1;
}

void DataFile::ClearMarks() {
  for (std::size_t j = 0; j < fieldCount(); ++j) {
    r3::FieldInfo& field = info_->fields[j];
    field.usedInRecord1 = 0;
    field.offsetInRecord1 = 0;
    field.usedInRecord2 = 0;
    field.offsetInRecord2 = 0;
  }
  info_->record1Extra = 0;
  info_->record1FieldCount = 0;
  info_->record2Extra = 0;
  info_->record2FieldCount = 0;
}

IndexListView::IndexListView(const DataFile& dataFile) : api_(dataFile.connection().api()) {
  std::int32_t result = api_.SQLFetchDataFileIndexInfo(0, dataFile.info(), &list_, 0);
  if (result != 0) {
    api_.SQLFreeDataFileIndexInfo(&list_, 0);
    throw DriverError("index information of " + dataFile.name(), result, "");
  }
}

IndexListView::~IndexListView() { api_.SQLFreeDataFileIndexInfo(&list_, 0); }

int IndexListView::IndexOnField(std::size_t field) const {
  if (list_ == nullptr) return -1;
  for (std::uint16_t i = 0; i < list_->count; ++i) {
    const r3::IndexInfo& index = list_->indexes[i];
    if (index.keyCount > 0 && index.keyFields != nullptr && index.keyFields[0] == field) return i;
  }
  return -1;
}

std::vector<std::vector<std::uint16_t>> IndexListView::KeyFields() const {
  std::vector<std::vector<std::uint16_t>> keys;
  if (list_ == nullptr) return keys;
  for (std::uint16_t i = 0; i < list_->count; ++i) {
    // The record is packed: its members are read by value, never bound.
    const std::uint16_t* fields = list_->indexes[i].keyFields;
    const std::uint16_t count = fields != nullptr ? list_->indexes[i].keyCount : 0;
    keys.emplace_back(fields, fields + count);
  }
  return keys;
}

}  // namespace host
