// Reading an ABAP program from a text file as the lines Z_KVR_FETCH_DATA
// would receive: one source line per line of the file, 72 characters each.
#pragma once

#include <string>
#include <vector>

namespace r3sim {

inline constexpr std::size_t kSourceLineLength = 72;

// Fills lines with the file's lines, UTF-8 turned into the logon code page
// (Latin-1) and each blank-padded to 72 characters
// (a CR before the line end is dropped). Returns false with error filled
// when the file cannot be read or a line is longer than 72 characters: the
// driver never sends such a line, so the tool does not cut it silently.
bool ReadProgramFile(const std::string& path, std::vector<std::string>& lines, std::string& error);

}  // namespace r3sim
