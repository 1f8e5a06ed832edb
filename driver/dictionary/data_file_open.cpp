// Opening and closing data files.
#include "dictionary/data_file_open.h"

#include <cstring>
#include <new>

#include "connection/sap_connection.h"
#include "dictionary/cluster_field_list.h"
#include "dictionary/table_field_list.h"
#include "frame/driver_heap.h"
#include "interface/exports.h"
#include "model/cluster_info.h"
#include "model/data_file_handle.h"
#include "model/row_set.h"

namespace r3 {
namespace {

bool IsClusterName(const char* name) {
  return std::strncmp(name, kClusterPrefix, kClusterPrefixLength) == 0;
}

// Runs the matching field-list program; the descriptions go to rowSet.
Result DescribeDataFile(SapConnection& connection, const char* name, DataFileHandle& handle,
                        RowSet& rowSet, char* errorText) noexcept {
  FieldDescription* fields = nullptr;
  std::int32_t count = 0;
  Result result = kOutOfMemory;
  try {
    if (IsClusterName(name)) {
      handle.cluster = static_cast<ClusterInfo*>(HeapAllocateZeroed(sizeof(ClusterInfo)));
      if (handle.cluster == nullptr) return kOutOfMemory;
      result = ListClusterFields(connection, name, &fields, &count, handle.name,
                                 &handle.tableClass, *handle.cluster, errorText);
    } else {
      result = ListTableFields(connection, name, &fields, &count, handle.name, &handle.tableClass,
                               &handle.hasClient, errorText);
    }
  } catch (const std::bad_alloc&) {
    result = kOutOfMemory;
  }
  if (result == kOk) rowSet.AdoptDescriptions(fields, static_cast<std::uint32_t>(count));
  return result;
}

}  // namespace

Result OpenDataFile(SapConnection* connection, char* name, std::uint16_t* recognised,
                    DataFileHandle** handleOut, char* errorText) noexcept {
  if (recognised != nullptr) *recognised = 0;
  // A handle already logged off is freed memory: it is never read.
  if (!IsLoggedOn(connection) || connection->rfcHandle == RFC_HANDLE_NULL) return kOutOfMemory;
  if (name == nullptr || handleOut == nullptr) return kInvalidArgument;
  char scratchText[kErrorTextSize] = "";
  if (errorText == nullptr) errorText = scratchText;

  RowSet* rowSet = new (std::nothrow) RowSet;
  if (rowSet == nullptr) return kOutOfMemory;
  DataFileHandle* handle = new (std::nothrow) DataFileHandle;
  *handleOut = handle;
  Result result = kOutOfMemory;
  if (handle != nullptr) result = DescribeDataFile(*connection, name, *handle, *rowSet, errorText);
  if (result == kOk) {
    // The handle's name is the caller's name cut at "-": never longer.
    std::strcpy(name, handle->name);
    if (rowSet->Prepare(handle->name) == kOk) {
      rowSet->opened = 1;
      handle->rowSet = rowSet;
      if (recognised != nullptr) *recognised = 1;
    } else {
      result = kOutOfMemory;
    }
  }
  if (result != kOk) {
    delete rowSet;  // stored in the handle only on success
    CloseDataFile(&handle);
    *handleOut = nullptr;
  }
  return result;
}

void CloseDataFile(DataFileHandle** handle) noexcept {
  if (handle == nullptr || *handle == nullptr) return;
  delete *handle;
  *handle = nullptr;
}

}  // namespace r3
