// Texts of the system file as the driver receives them: the file keeps
// UTF-8, the logon code page is Latin-1.
#pragma once

#include <string>

namespace r3test {

// A UTF-8 text in Latin-1; a character that Latin-1 lacks becomes "#", as
// the system hands it to a non-Unicode partner.
std::string Latin1(const std::string& utf8);

}  // namespace r3test
