// One random report as the report engine would ask for it: the data files
// in query order with the fields of both record buffers, the links between
// them, and the record selection. Values are kept as the user typed them;
// the report engine's bytes are made from that text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace r3test::differential {

inline constexpr const char* kLikeKeyword = "VELDRIX_LIKE";
inline constexpr const char* kStartWithKeyword = "VELDRIX_STARTWITH";

struct UserValue {
  std::uint16_t type = 11;  // the report engine's value type code
  // 11: the text (Latin-1), a pattern after its keyword; 6 and 7: the
  // decimal number; 9: YYYYMMDD; 10: HHMMSS; 2 and 4: the integer.
  std::string text;

  bool IsPattern() const;
  // The value as the report engine hands it to the driver.
  std::vector<unsigned char> Bytes() const;
};

struct Range {
  std::optional<UserValue> low, high;
  bool lowInclusive = true, highInclusive = true;
};

struct Condition {
  int table = 0;
  std::string field;
  // The report engine names table and field in any letter case.
  bool lowerCaseNames = false;
  bool include = true;
  std::uint16_t valueType = 11;
  std::vector<Range> ranges;
};

struct Link {
  int from = 0, to = 1;
  std::vector<std::pair<std::string, std::string>> pairs;  // from field, to field
  std::uint16_t joinType = 3;
};

struct QueryTable {
  std::string name;
  std::vector<std::string> record1, record2;  // in field order
};

struct Query {
  std::vector<QueryTable> tables;
  std::vector<Link> links;
  std::vector<Condition> conditions;
  // The order in which the later data files are read after the first.
  std::vector<int> readOrder;
  // At once, the report is run a second time on the same data files, as
  // the report engine runs a report again without opening them again.
  bool runTwice = false;
};

// The query in a few lines, for a failure message.
std::string Describe(const Query& query);

}  // namespace r3test::differential
