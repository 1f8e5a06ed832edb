// The suggestion for a misspelt option or command: the known name closest
// to what was typed, when one is close enough to be meant.
#pragma once

#include <string>
#include <vector>

namespace host {

// The name at the fewest edits from typed (a character added, dropped,
// changed, or two neighbours swapped), if at most two edits and fewer than
// half of typed's characters; empty when none is that close.
std::string ClosestName(const std::string& typed, const std::vector<std::string>& names);

}  // namespace host
