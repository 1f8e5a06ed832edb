// A logon to an SAP system through the driver, from the logon to the
// log-off.
#pragma once

#include <string>

#include "driver.h"

namespace host {

struct LogonSettings {
  std::string system;    // the logon host name; for the stand-in, its system file
  std::string client;    // e.g. "100"
  std::string user;
  std::string language;  // one letter or the ISO code, e.g. "E", "D", "DE"
  std::string extraOptions;  // more of the option text, e.g. "SysNum=0;"
  bool dialog = false;   // let the driver show its logon dialog
  std::string OptionText() const;
};

class Connection {
 public:
  // Logs on; throws DriverError with the driver's text when it refuses.
  // The password is wiped from the buffer handed to the driver.
  Connection(const Driver& driver, const LogonSettings& settings, const std::string& password);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  r3::SapConnection* handle() const { return handle_; }
  const Driver& driver() const { return driver_; }
  const DriverExports& api() const { return driver_.api(); }
  // What the driver wrote back into the logon record.
  const std::string& userUsed() const { return userUsed_; }
  const std::string& systemUsed() const { return systemUsed_; }
  const std::string& optionTextUsed() const { return optionTextUsed_; }

 private:
  const Driver& driver_;
  r3::SapConnection* handle_ = nullptr;
  std::string userUsed_, systemUsed_, optionTextUsed_;
};

}  // namespace host
