#include "selection_records.h"

#include "driver_error.h"
#include "text_encoding.h"
#include "typed_value.h"

namespace host {

const void* SelectionRecords::Keep(std::vector<unsigned char> bytes) {
  values_.push_back(std::move(bytes));
  return values_.back().data();
}

void SelectionRecords::Add(const DataFile& dataFile, std::size_t field, const ConditionText& condition) {
  const r3::FieldInfo& info = dataFile.info()->fields[field];
  const std::string where = dataFile.name() + "." + info.name;
  std::vector<r3::ValueRange>& ranges = ranges_.emplace_back();
  for (const RangeText& range : condition.ranges) {
    r3::ValueRange record{};
    try {
      if (range.pattern) {
        if (info.valueType != r3::kValueString) throw HostError("a pattern needs a text field");
        std::string pattern = kPatternPrefix + Utf8ToLatin1(*range.low, "\"" + *range.low + "\"");
        record.low = record.high = Keep(std::vector<unsigned char>(pattern.c_str(), pattern.c_str() + pattern.size() + 1));
      } else {
        if (range.low) record.low = Keep(EncodeValue(info.valueType, *range.low));
        if (range.high) record.high = range.low && *range.high == *range.low ? record.low
                                                                           : Keep(EncodeValue(info.valueType, *range.high));
      }
    } catch (const HostError& error) {
      throw HostError("selection on " + where + ": " + error.what());
    }
    record.lowInclusive = range.lowInclusive ? 1 : 0;
    record.highInclusive = range.highInclusive ? 1 : 0;
    ranges.push_back(record);
  }
  r3::SelectionCondition record{};
  record.tableName = dataFile.info()->tableName;
  record.fieldName = info.name;
  record.valueType = info.valueType;
  record.include = condition.include ? 1 : 0;
  record.rangeCount = static_cast<std::uint16_t>(ranges.size());
  record.ranges = ranges.data();
  conditions_.push_back(record);
}

std::vector<r3::SelectionCondition*> SelectionRecords::Pointers() {
  std::vector<r3::SelectionCondition*> pointers;
  for (r3::SelectionCondition& condition : conditions_) pointers.push_back(&condition);
  return pointers;
}

}  // namespace host
