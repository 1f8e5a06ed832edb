// Reading name records, shared by the table and cluster name lists.
#include "dictionary/name_entry_reading.h"

#include <cstdio>

#include "frame/driver_heap.h"
#include "remote/program_output_reader.h"

namespace r3 {

namespace {
constexpr int kNameLimit = 64;
constexpr int kDescriptionMax = 60;
}  // namespace

std::int32_t ReadNameEntries(ProgramOutputReader& reader, std::int32_t limit, int nameMax,
                             std::size_t entrySize, char** names, std::uint16_t* flags) noexcept {
  if (nameMax > kNameLimit) nameMax = kNameLimit;
  const int values = reader.CountValues();
  std::int32_t entries = values > 0 ? values / 2 : 0;
  if (entries > limit) entries = limit;
  if (entries < 0) entries = 0;
  std::int32_t written = 0;
  for (; written < entries; ++written) {
    char name[kNameLimit + 1] = "";
    char description[kDescriptionMax + 1] = "";
    reader.ReadValue(name, nameMax);
    reader.ReadValue(description, kDescriptionMax);
    char* entry = static_cast<char*>(HeapAllocate(entrySize));
    if (entry == nullptr) {
      // All or nothing: a caller seeing kOutOfMemory frees nothing.
      while (written > 0) {
        --written;
        HeapRelease(names[written]);
        names[written] = nullptr;
      }
      return -1;
    }
    std::snprintf(entry, entrySize, "%s-%s", name, description);
    names[written] = entry;
    flags[written] = 1;
  }
  return written;
}

}  // namespace r3
