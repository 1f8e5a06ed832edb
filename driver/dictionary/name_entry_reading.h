// Reading the name records of a list program's output into the entries the
// table-list exports hand out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r3 {

class ProgramOutputReader;

// Reads the records of name and description in the output, at most limit of
// them, into names[0..] as heap texts "<name>-<description>" of entrySize
// bytes, each with its flag set to 1. A name is cut at nameMax characters
// (at most 64), a description at 60. Hands back all or nothing: returns the
// number of entries written, or -1 when the heap refused one, with every
// entry made released and its slot null again.
std::int32_t ReadNameEntries(ProgramOutputReader& reader, std::int32_t limit, int nameMax,
                             std::size_t entrySize, char** names, std::uint16_t* flags) noexcept;

}  // namespace r3
