// The type mapping from SAP internal types to the report engine's type codes
// and value sizes, and the column entry built from it.
#include <cstring>

#include "dictionary/column_layout.h"
#include "interface/value_type.h"

namespace r3 {

namespace {

// Character fields longer than this travel as memos.
constexpr std::int32_t kLongestStringField = 255;

}  // namespace

SapTypeMapping MapSapType(char sapType, std::int32_t length) noexcept {
  switch (sapType) {
    case '$':
      return {kValueCurrency, 8};
    case 'B': case 'b': case 'S': case 's':
      return {kValueInt16, 2};
    case 'C': case 'c': case 'N': case 'n':
      if (length > kLongestStringField) return {kValueMemo, 10};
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

void FillColumnSpec(ColumnSpec& spec, const FieldDescription& field) noexcept {
  std::memcpy(spec.name, field.name, sizeof spec.name);
  spec.name[kFieldNameMax] = '\0';
  const SapTypeMapping mapping = MapSapType(field.type, field.length);
  spec.altType = kValueString;
  spec.type = mapping.type;
  spec.size = mapping.size;
  spec.displayLength = static_cast<std::uint16_t>(field.length + 1);
}

}  // namespace r3
