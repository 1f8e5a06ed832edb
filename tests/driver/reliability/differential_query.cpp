#include "differential_query.h"

#include <cstdlib>
#include <cstring>

#include "differential_values.h"

namespace r3test::differential {
namespace {

template <typename T>
std::vector<unsigned char> BytesOf(T value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

std::string ValueText(const UserValue& value) {
  return "(" + std::to_string(value.type) + ")'" + Printable(value.text) + "'";
}

const char* JoinName(std::uint16_t joinType) {
  switch (joinType) {
    case 3: return "equal";
    case 4: return "left outer";
    case 5: case 6: return "equal (5/6)";
    case 7: return "greater";
    case 8: return "less";
    case 9: return "greater or equal";
    case 10: return "less or equal";
    case 11: return "not equal";
    default: return "unknown";
  }
}

}  // namespace

bool UserValue::IsPattern() const {
  return type == 11 && (text.find(kLikeKeyword) != std::string::npos || text.find(kStartWithKeyword) != std::string::npos);
}

std::vector<unsigned char> UserValue::Bytes() const {
  switch (type) {
    case 6: case 7: return BytesOf(std::strtod(text.c_str(), nullptr) * 100.0);
    case 9: return BytesOf(static_cast<std::uint32_t>(DayNumberOfText(text)));
    case 10: {
      const int h = std::atoi(text.substr(0, 2).c_str());
      const int m = std::atoi(text.substr(2, 2).c_str());
      const int s = std::atoi(text.substr(4, 2).c_str());
      return BytesOf(static_cast<std::uint32_t>(h * 3600 + m * 60 + s));
    }
    case 4: return BytesOf(static_cast<std::int32_t>(std::atol(text.c_str())));
    case 2: return BytesOf(static_cast<std::int16_t>(std::atoi(text.c_str())));
    default: {
      std::vector<unsigned char> bytes(text.begin(), text.end());
      bytes.push_back('\0');
      return bytes;
    }
  }
}

std::string Describe(const Query& query) {
  std::string out;
  for (std::size_t t = 0; t < query.tables.size(); ++t) {
    const QueryTable& table = query.tables[t];
    out += "  data file " + std::to_string(t) + ": " + table.name + "; record 1:";
    for (const std::string& f : table.record1) out += " " + f;
    out += "; record 2:";
    for (const std::string& f : table.record2) out += " " + f;
    out += "\n";
  }
  for (const Link& link : query.links) {
    out += "  link " + std::to_string(link.from) + " -> " + std::to_string(link.to) + " " + JoinName(link.joinType) +
           " (" + std::to_string(link.joinType) + "):";
    for (const auto& pair : link.pairs) out += " " + pair.first + "=" + pair.second;
    out += "\n";
  }
  for (const Condition& c : query.conditions) {
    out += "  condition on " + std::to_string(c.table) + " " + c.field + (c.lowerCaseNames ? " (named in lower case)" : "") +
           (c.include ? " in" : " not in") + ":";
    for (const Range& r : c.ranges) {
      out += " [";
      out += r.low ? (r.lowInclusive ? ">= " : "> ") + ValueText(*r.low) : "-";
      out += ", ";
      out += r.high ? (r.highInclusive ? "<= " : "< ") + ValueText(*r.high) : "-";
      out += "]";
    }
    out += "\n";
  }
  if (query.runTwice) out += "  run twice on the same data files\n";
  out += "  read order after the first:";
  for (int t : query.readOrder) out += " " + std::to_string(t);
  return out + "\n";
}

}  // namespace r3test::differential
