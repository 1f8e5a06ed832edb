// The type mapping from SAP internal types to the report engine's type codes
// and value sizes, and the column entry built from it.
#include <cstring>

#include "interface/memo_ref.h"
#include "interface/value_type.h"
#include "model/column_layout.h"

namespace r3 {

namespace {

// Character fields longer than this travel as memos.
constexpr std::int32_t kLongestStringField = 255;

// The widest texts the server writes for the numbers of fixed size.
constexpr std::int64_t kInt4Text = 11;   // -2147483648
constexpr std::int64_t kInt2Text = 6;    // -32768
constexpr std::int64_t kInt1Text = 3;    // 255: INT1 has no sign
constexpr std::int64_t kFloatText = 24;  // -1.7976931348623157E+308

}  // namespace

SapTypeMapping MapSapType(char sapType, std::int32_t length) noexcept {
  switch (sapType) {
    case '$':
      return {kValueCurrency, 8};
    case 'B': case 'b': case 'S': case 's':
      return {kValueInt16, 2};
    case 'C': case 'c': case 'N': case 'n':
      if (length > kLongestStringField) return {kValueMemo, sizeof(MemoRef)};
      // length is at most 255 here; a negative length gives no usable string
      return {kValueString, static_cast<std::uint16_t>(length < 0 ? 1 : length + 1)};
    case 'D': case 'd':
      return {kValueDate, 4};
    case 'F': case 'f': case 'P': case 'p':
      return {kValueNumber, 8};
    case 'I': case 'i':
      return {kValueInt32, 4};
    case 'T': case 't':
      return {kValueTime, 4};
    default:
      return {kValueUnsupported, 0};
  }
}

std::uint32_t DisplayLengthOf(char sapType, std::int32_t length) noexcept {
  std::int64_t text = length;
  switch (sapType) {
    case '$': case 'P': case 'p':
      // 2 * length - 1 digits and the sign, then what the decimals add: the
      // point, and a zero before it when every digit is a decimal (0.5- of
      // a field of length 1 with one decimal). The field list does not say
      // how many decimals a field has, so both always have their place:
      // never a character too few, at most two too many.
      text = 2 * std::int64_t{length} - 1 + 1 + 2;
      break;
    case 'I': case 'i':
      text = kInt4Text;
      break;
    case 'S': case 's':
      text = kInt2Text;
      break;
    case 'B': case 'b':
      text = kInt1Text;
      break;
    case 'F': case 'f':
      text = kFloatText;
      break;
    default:
      break;
  }
  return static_cast<std::uint32_t>(text + 1);
}

void FillColumnSpec(ColumnSpec& spec, const FieldDescription& field) noexcept {
  std::memcpy(spec.name, field.name, sizeof spec.name);
  spec.name[kFieldNameMax] = '\0';
  const SapTypeMapping mapping = MapSapType(field.type, field.length);
  spec.altType = kValueString;
  spec.type = mapping.type;
  spec.size = mapping.size;
  spec.displayLength = static_cast<std::uint16_t>(DisplayLengthOf(field.type, field.length));
}

}  // namespace r3
