// The call trace: when the environment variable R3SIM_TRACE names a folder,
// each call of Z_KVR_FETCH_DATA leaves there a numbered pair of files,
// NNNN-program.abap (the source lines without trailing blanks) and
// NNNN-output.txt (the returned lines without trailing blanks, or one line
// saying how the call failed). Nothing of the logon is written.
#pragma once

#include <string>
#include <vector>

#include "system_link.h"

namespace rfcsim {

void TraceFetchCall(const std::vector<std::string>& program, const ModuleReply& reply);

}  // namespace rfcsim
