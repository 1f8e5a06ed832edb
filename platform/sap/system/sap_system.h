// A stand-in SAP R/3 system: one SQLite database file holding the tables,
// the active dictionary, users, clients and authorizations.
#pragma once

#include <memory>
#include <string>

#include "abap/system_services.h"

namespace r3sim {

// Why a logon was refused, in the words of the RFC layer.
struct LogonRefusal {
  std::string key;      // short error key, for example "RFC_ERROR_LOGON_FAILURE"
  std::string message;  // a sentence a person can act on
};

class SapSystem : public abap::SystemServices {
 public:
  // Opens the system stored in the file at path; null with error filled when
  // the file is missing or is not a system.
  static std::unique_ptr<SapSystem> Open(const std::string& path, std::string& error);

  // Checks client, user, password and language of a logon. Returns true when
  // the logon is accepted; otherwise fills refusal.
  virtual bool CheckLogon(const std::string& client, const std::string& user,
                          const std::string& password, const std::string& language,
                          LogonRefusal& refusal) = 0;

  // The one-letter SAP language key (sy-langu) of a logon language given
  // as that key or as its two-letter ISO code ("EN" gives "E"); the
  // language of an empty logon language is E. Call after CheckLogon
  // accepted the logon.
  virtual std::string LogonLanguage(const std::string& language) {
    return language.empty() ? std::string("E") : language.substr(0, 1);
  }
};

}  // namespace r3sim
