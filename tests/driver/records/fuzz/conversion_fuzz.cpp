// Fuzz target: the record conversions. The first bytes pick the column's
// type code, size, string form and display length, the rest is the slot's
// text. ConvertValue and ConvertStringForm must write only inside the room
// the column gives the value (the destinations here are exactly that
// large), answer 0 or 7, and set the null flag to 0 or 1; a null leaves the
// destination as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/column.h"
#include "records/value_conversion.h"

namespace {

// Ends the run with the line of the property that does not hold.
void RequireAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "property of line %d does not hold\n", line);
  std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

struct FuzzColumn : r3::ColumnBase {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint16_t codes[] = {2, 4, 6, 7, 8, 9, 10, 11, 13, 14, 1, 0, 3, 5, 12, 65535};
  FuzzColumn column;
  column.type = codes[data[0] & 15u];
  column.altType = codes[data[0] >> 4];
  column.displayLength = static_cast<std::uint16_t>(data[1] | ((data[2] & 3u) << 8));  // 0..1023
  // The report engine's room for the value in record buffer 1: the sizes
  // the type mapping gives, or an arbitrary one.
  const std::uint16_t sizes[] = {2, 4, 8, 10, 1, 0, 3, 16};
  column.size = (data[2] & 4u) != 0 ? static_cast<std::uint16_t>(column.displayLength + 1) : sizes[data[3] & 7u];

  r3::ValueSlot slot;
  std::memset(&slot, 0, sizeof slot);
  const std::size_t length = std::min<std::size_t>(size - 4, r3::kSlotTextSize - 1);
  std::memcpy(slot.text, data + 4, length);
  slot.isInline = 1;
  slot.holdsMemoRef = (data[3] & 8u) != 0 ? 1 : 0;

  // The first record's value takes size bytes, the string form displayLength
  // + 1 (the report engine's offsets for record buffer 2).
  std::vector<unsigned char> value(column.size, 0xA5);
  std::uint16_t nullFlag = 0x5A5A;
  int result = r3::ConvertValue(slot, column, value.data(), &nullFlag);
  Require(result == 0 || result == 7);
  if (result == 0) Require(nullFlag == 0 || nullFlag == 1);
  if (nullFlag == 1) {
    for (unsigned char byte : value) Require(byte == 0xA5);
  }

  std::vector<unsigned char> text(static_cast<std::size_t>(column.displayLength) + 1, 0xA5);
  nullFlag = 0x5A5A;
  result = r3::ConvertStringForm(slot, column, text.data(), &nullFlag);
  Require(result == 0 || result == 7);
  if (result == 0) Require(nullFlag == 0 || nullFlag == 1);
  if (result == 0 && nullFlag == 0 && column.altType == 11) {
    Require(std::memchr(text.data(), '\0', text.size()) != nullptr);
  }
  return 0;
}
