// r3sim create, users, unlock, grant and revoke, over the administration
// functions of the system library.
#include "admin_commands.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "system/field_types.h"
#include "system/row_order.h"
#include "system/system_admin.h"

namespace r3sim {
namespace {

int Failed(std::ostream& err, const std::string& error) {
  err << "r3sim: " << error << "\n";
  return 1;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text.empty() ? "-" : text;
}

}  // namespace

int CreateCommand(const std::string& path, int scale, std::ostream& err) {
  std::string error;
  return CreateDemoSystem(path, scale, error) ? 0 : Failed(err, error);
}

int UsersCommand(const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<UserInfo> users;
  std::string error;
  if (!ListUsers(path, users, error)) return Failed(err, error);
  out << "CLIENT USER         GROUPS / DENIED TABLES\n";
  bool denied = false;
  for (const UserInfo& info : users) {
    std::string user = info.user;
    user.resize(std::max<std::size_t>(user.size(), 12), ' ');
    out << info.client << "    " << user << " " << Joined(info.groups);
    if (!info.deniedTables.empty()) out << " / denied " << Joined(info.deniedTables);
    denied = denied || !info.deniedTables.empty();
    if (info.locked) out << " (locked by failed passwords)";
    out << "\n";
  }
  // The deny list is the customer module's; without the module nothing reads it.
  if (denied) out << "Denied tables are refused by Z_QDL_CHECK_TABSEC, and only while it is listed in TFDIR.\n";
  return 0;
}

int UnlockCommand(const std::string& path, const std::string& client, const std::string& user,
                  std::ostream& err) {
  std::string error;
  return UnlockUser(path, client, user, error) ? 0 : Failed(err, error);
}

int ShuffleCommand(const std::string& path, const std::string& seed, std::ostream& err) {
  std::optional<std::uint64_t> value;
  if (seed != "off") {
    value = ParseShuffleSeed(seed);
    if (!value) return Failed(err, "a seed is a decimal number below 2^63, or off; not '" + seed + "'");
  }
  std::string error;
  return SetShuffleSeed(path, value, error) ? 0 : Failed(err, error);
}

int GrantCommand(const std::string& path, const std::string& client, const std::string& user,
                 const std::string& group, bool grant, std::ostream& err) {
  std::string error;
  std::vector<std::string> clients;
  std::string name = UpperCase(user);
  if (!client.empty()) {
    clients.push_back(client);
  } else {
    std::vector<UserInfo> users;
    if (!ListUsers(path, users, error)) return Failed(err, error);
    for (const UserInfo& info : users)
      if (UpperCase(info.user) == name) clients.push_back(info.client);
    if (clients.empty()) return Failed(err, "user " + name + " does not exist");
  }
  for (const std::string& each : clients) {
    bool done = grant ? GrantGroup(path, each, name, group, error)
                      : RevokeGroup(path, each, name, group, error);
    if (!done) return Failed(err, error);
  }
  return 0;
}

}  // namespace r3sim
