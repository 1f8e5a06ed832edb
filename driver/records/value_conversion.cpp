// The conversions read the slot's text only; they keep no state.
#include "records/value_conversion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "interface/memo_ref.h"
#include "interface/result_codes.h"
#include "interface/value_type.h"
#include "records/day_number.h"

namespace r3 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign (when allowed) and digits up to the end. The digits are
// summed modulo 2^32, so a longer number wraps as a 32-bit store would.
// False when anything else is in the text, or when digits are required and
// there are none.
bool ParseInteger(const char* text, bool signAllowed, bool digitsRequired, std::uint32_t& value) {
  bool negative = false;
  if (signAllowed && (*text == '+' || *text == '-')) negative = *text++ == '-';
  if (digitsRequired && !IsDigit(*text)) return false;
  std::uint32_t sum = 0;
  for (; *text != '\0'; ++text) {
    if (!IsDigit(*text)) return false;
    sum = sum * 10u + static_cast<std::uint32_t>(*text - '0');
  }
  value = negative ? 0u - sum : sum;
  return true;
}

// The decimal number in text[start, start + width) of a text of length
// characters, read as the C library reads one; characters past the end of
// the text count as none. Digits only, the usual case, are summed here.
long NumberAt(const char* text, std::size_t length, std::size_t start, std::size_t width) {
  char part[8] = {};
  bool digitsOnly = true;
  long sum = 0;
  for (std::size_t i = 0; i < width && start + i < length; ++i) {
    part[i] = text[start + i];
    digitsOnly = digitsOnly && IsDigit(part[i]);
    sum = sum * 10 + (part[i] - '0');
  }
  return digitsOnly ? sum : std::strtol(part, nullptr, 10);
}

// True when text is exactly count digits, the form the server writes dates
// and times in; such a text is read without measuring or copying it.
bool DigitsOnly(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return text[count] == '\0';
}

// The number of the digits text[start, start + width).
long DigitsAt(const char* text, std::size_t start, std::size_t width) {
  long sum = 0;
  for (std::size_t i = start; i < start + width; ++i) sum = sum * 10 + (text[i] - '0');
  return sum;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal as the server writes numbers: an optional sign, digits,
// an optional point and more digits, nothing else, at most 15 digits in all.
// Its digits and the power of ten are exact doubles, so their one quotient
// is the correctly rounded value, the same that strtod gives. False for any
// other text.
bool ParsePlainDecimal(const char* text, double& value) {
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  bool point = false;
  for (; *text != '\0'; ++text) {
    if (IsDigit(*text)) {
      digits = digits * 10u + static_cast<std::uint64_t>(*text - '0');
      ++count;
      if (point) ++fraction;
    } else if (*text == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0 || count > 15) return false;
  value = static_cast<double>(digits) / kExactPowersOfTen[fraction];
  if (negative) value = -value;
  return true;
}

// Writes the value when the room the report engine gave it (the column's
// size, from its own FieldInfo when it skipped the description) holds it;
// a value that would run into the next field is delivered as null.
void Write(void* destination, std::size_t room, const void* value, std::size_t size, std::uint16_t* nullFlag) {
  if (size > room) {
    *nullFlag = 1;
    return;
  }
  std::memcpy(destination, value, size);
}

Result SetNull(std::uint16_t* nullFlag) {
  *nullFlag = 1;
  return kOk;
}

// The conversions of one type each, kept out of line so that the dispatch
// on the type saves no registers and jumps straight to them.
[[gnu::noinline]] Result ConvertInt16(const char* text, void* destination, std::size_t room,
                                      std::uint16_t* nullFlag) {
  std::uint32_t integer = 0;
  if (*text == '\0' || !ParseInteger(text, true, false, integer)) return SetNull(nullFlag);
  const auto value = static_cast<std::uint16_t>(integer);
  Write(destination, room, &value, sizeof value, nullFlag);
  return kOk;
}

[[gnu::noinline]] Result ConvertInt32(const char* text, bool signAllowed, void* destination, std::size_t room,
                                      std::uint16_t* nullFlag) {
  std::uint32_t integer = 0;
  if (!ParseInteger(text, signAllowed, true, integer)) return SetNull(nullFlag);
  Write(destination, room, &integer, sizeof integer, nullFlag);
  return kOk;
}

[[gnu::noinline]] Result ConvertNumber(const char* text, void* destination, std::size_t room,
                                       std::uint16_t* nullFlag) {
  if (*text == '\0') return SetNull(nullFlag);
  double parsed = 0;
  if (!ParsePlainDecimal(text, parsed)) parsed = std::strtod(text, nullptr);
  const double value = parsed * 100.0;
  // A float near the end of its range has no hundredfold: infinity would
  // pass for a value.
  if (!std::isfinite(value)) return SetNull(nullFlag);
  Write(destination, room, &value, sizeof value, nullFlag);
  return kOk;
}

// YYYYMMDD as a day number; a date with a zero part, or one that does not
// exist, is null.
[[gnu::noinline]] Result ConvertDate(const char* text, void* destination, std::size_t room,
                                     std::uint16_t* nullFlag) {
  if (*text == '\0') return SetNull(nullFlag);
  long year = 0;
  long month = 0;
  long day = 0;
  if (DigitsOnly(text, 8)) {
    year = DigitsAt(text, 0, 4);
    month = DigitsAt(text, 4, 2);
    day = DigitsAt(text, 6, 2);
  } else {
    const std::size_t length = std::strlen(text);
    year = NumberAt(text, length, 0, 4);
    month = NumberAt(text, length, 4, 2);
    day = NumberAt(text, length, 6, 2);
  }
  if (year == 0 || month == 0 || day == 0) return SetNull(nullFlag);
  const std::int32_t dayNumber =
      DayNumberOfDate(static_cast<std::int32_t>(year), static_cast<std::int32_t>(month),
                      static_cast<std::int32_t>(day));
  if (dayNumber == -1) return SetNull(nullFlag);
  Write(destination, room, &dayNumber, sizeof dayNumber, nullFlag);
  return kOk;
}

// HHMMSS as seconds since midnight, taken modulo one day.
[[gnu::noinline]] Result ConvertTime(const char* text, void* destination, std::size_t room,
                                     std::uint16_t* nullFlag) {
  if (*text == '\0') return SetNull(nullFlag);
  constexpr long kDay = 86400;
  long seconds = 0;
  if (DigitsOnly(text, 6)) {
    seconds = DigitsAt(text, 0, 2) * 3600 + DigitsAt(text, 2, 2) * 60 + DigitsAt(text, 4, 2);
  } else {
    const std::size_t length = std::strlen(text);
    seconds = NumberAt(text, length, 0, 2) * 3600 + NumberAt(text, length, 2, 2) * 60 + NumberAt(text, length, 4, 2);
  }
  const std::int32_t value = static_cast<std::int32_t>((seconds % kDay + kDay) % kDay);
  Write(destination, room, &value, sizeof value, nullFlag);
  return kOk;
}

// The text cut to room - 1 characters and its NUL; without room (a field
// length of 0 in a FieldInfo of the report engine) the value is null, never a
// text without its end.
[[gnu::noinline]] Result CopyText(const char* text, std::uint16_t room, void* destination,
                                  std::uint16_t* nullFlag) {
  if (room == 0) return SetNull(nullFlag);
  std::size_t length = std::strlen(text);
  if (length > static_cast<std::size_t>(room - 1)) length = room - 1u;
  auto* out = static_cast<char*>(destination);
  std::memcpy(out, text, length);
  out[length] = '\0';
  return kOk;
}

bool HasConversion(std::uint16_t type) {
  switch (type) {
    case kValueInt16: case kValueInt32: case kValueUInt32: case kValueNumber: case kValueCurrency:
    case kValueDate: case kValueTime: case kValueString: case kValueMemo:
      return true;
    default:
      return false;
  }
}

}  // namespace

Result ConvertValue(const ValueSlot& slot, const ColumnBase& column, void* destination,
                    std::uint16_t* nullFlag) noexcept {
  *nullFlag = 0;
  // A slot with a MemoRef holds no text for any type but the memo.
  if (slot.holdsMemoRef != 0 && column.type != kValueMemo && HasConversion(column.type)) {
    return SetNull(nullFlag);
  }
  const char* text = SlotText(slot);
  switch (column.type) {
    case kValueInt16:
      return ConvertInt16(text, destination, column.size, nullFlag);
    case kValueInt32:
    case kValueUInt32:
      return ConvertInt32(text, column.type == kValueInt32, destination, column.size, nullFlag);
    case kValueNumber:
    case kValueCurrency:
      return ConvertNumber(text, destination, column.size, nullFlag);
    case kValueDate:
      return ConvertDate(text, destination, column.size, nullFlag);
    case kValueTime:
      return ConvertTime(text, destination, column.size, nullFlag);
    case kValueString:
      return CopyText(text, column.size, destination, nullFlag);
    case kValueMemo:
      // Only a reference the row fetch stored goes out as one.
      if (slot.holdsMemoRef == 0) return SetNull(nullFlag);
      Write(destination, column.size, slot.text, sizeof(MemoRef), nullFlag);
      return kOk;
    default:
      SetNull(nullFlag);
      return kInvalidArgument;
  }
}

Result ConvertStringForm(const ValueSlot& slot, const ColumnBase& column, void* destination,
                         std::uint16_t* nullFlag) noexcept {
  *nullFlag = 0;
  if (column.altType != kValueDate && column.altType != kValueString) {
    SetNull(nullFlag);
    return kInvalidArgument;
  }
  if (slot.holdsMemoRef != 0) return SetNull(nullFlag);
  const char* text = SlotText(slot);
  if (column.altType == kValueDate) return ConvertDate(text, destination, column.displayLength + 1u, nullFlag);
  return CopyText(text, column.displayLength, destination, nullFlag);
}

}  // namespace r3
