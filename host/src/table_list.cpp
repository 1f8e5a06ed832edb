#include "table_list.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "driver_error.h"

namespace host {
namespace {

// The dictionary's LIKE pattern of a pattern with * and ?.
std::string LikePattern(const std::string& pattern) {
  std::string like;
  for (char c : pattern) like += c == '*' ? '%' : c == '?' ? '_' : c;
  return like;
}

// The start of a data cluster's name in the table list and at the open.
constexpr std::string_view kClusterPrefix = "CL ";

// An entry reads "name-description", or "CL name-description" for a data
// cluster; a table name holds no "-".
TableEntry SplitEntry(const char* text) {
  TableEntry entry;
  std::string all = text;
  entry.dataCluster = all.rfind(kClusterPrefix, 0) == 0;
  std::size_t dash = all.find('-', entry.dataCluster ? kClusterPrefix.size() : 0);
  entry.name = all.substr(0, dash);
  if (dash != std::string::npos) entry.description = all.substr(dash + 1);
  return entry;
}

}  // namespace

std::vector<TableEntry> FetchTableList(const Connection& connection, const TableListRequest& request) {
  const DriverExports& api = connection.api();
  r3::TableListOptions options{};
  options.includeTables = request.tables ? 1 : 0;
  options.includeViews = request.views ? 1 : 0;
  std::string like = LikePattern(request.filter);
  if (like.size() >= sizeof options.nameFilter) throw HostError("the name filter is too long");
  std::snprintf(options.nameFilter, sizeof options.nameFilter, "%s", like.c_str());

  const std::size_t size = request.maxEntries;
  std::unique_ptr<char*[]> names(new char*[size]());
  std::unique_ptr<std::uint16_t[]> flags(new std::uint16_t[size]());
  std::int32_t count = 0;
  char errorText[r3::kErrorTextSize + 1] = "";
  std::int32_t result = api.SQLFetchTableNameListVer19(connection.handle(), 0, names.get(), flags.get(),
                                                       static_cast<std::int32_t>(size), &count, &options,
                                                       errorText);
  std::vector<TableEntry> entries;
  if (result == 0) {
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < size; ++i) {
      if (names[static_cast<std::size_t>(i)] != nullptr) entries.push_back(SplitEntry(names[static_cast<std::size_t>(i)]));
    }
  }
  // The texts written so far belong to the driver, also after a failure.
  std::int32_t written = 0;
  while (static_cast<std::size_t>(written) < size && names[static_cast<std::size_t>(written)] != nullptr) ++written;
  api.SQLFreeTableNameList(names.get(), written, errorText);
  Check("table list", result, errorText);
  return entries;
}

}  // namespace host
