// The programs sent to Z_KVR_FETCH_DATA in this process since the last test
// reset, kept so that tests can compare the exact source lines the system
// received.
#pragma once

#include <string>
#include <vector>

namespace rfcsim {

void RecordSentProgram(const std::vector<std::string>& source);
void ForgetSentPrograms();
unsigned SentProgramCount();
// Line `line` of program `program` (both from 0); false when there is none.
bool SentProgramLine(unsigned program, unsigned line, std::string& text);

}  // namespace rfcsim
