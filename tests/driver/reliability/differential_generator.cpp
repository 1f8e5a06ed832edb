#include "differential_generator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "differential_values.h"

namespace r3test::differential {
namespace {

struct Edge {
  int a, b;  // positions in the order the tables were chosen
  std::string fieldA, fieldB;
  bool ordered;
};

// Characters a user may type, with the ones that mean something to a
// pattern, a literal or the escape of either, and Latin-1 letters.
const char kAlphabet[] = "AaBbEeMmZz019 -/'%_#*?\\\xE4\xF6\xFC\xDF";

std::string Stripped(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

Query Generator::Next() {
  Query query;
  ChooseTables(query);
  ChooseFields(query);
  const int conditions = std::vector<int>{0, 1, 1, 2, 2, 3, 0, 1}[static_cast<std::size_t>(Below(8))];
  for (int i = 0; i < conditions; ++i) query.conditions.push_back(MakeCondition(query));
  for (std::size_t t = 1; t < query.tables.size(); ++t) query.readOrder.push_back(static_cast<int>(t));
  std::shuffle(query.readOrder.begin(), query.readOrder.end(), random_);
  query.runTwice = Chance(10);
  return query;
}

void Generator::ChooseTables(Query& query) {
  const int count = std::vector<int>{1, 1, 2, 2, 2, 3, 3}[static_cast<std::size_t>(Below(7))];
  std::vector<std::string> chosen = {Pick(catalog_.Tables()).name};
  std::vector<Edge> edges;
  auto position = [&chosen](const std::string& name) {
    auto found = std::find(chosen.begin(), chosen.end(), name);
    return found == chosen.end() ? -1 : static_cast<int>(found - chosen.begin());
  };
  while (static_cast<int>(chosen.size()) < count) {
    // A link candidate from a chosen table to one not chosen yet.
    std::vector<const LinkCandidate*> next;
    for (const LinkCandidate& c : catalog_.Links()) {
      if ((position(c.tableA) >= 0) != (position(c.tableB) >= 0)) next.push_back(&c);
    }
    if (next.empty() || Chance(8)) {
      // A data file without a link: every row with every row, on small tables.
      std::vector<std::string> small;
      for (const CatalogTable& table : catalog_.Tables()) {
        if (position(table.name) < 0 && catalog_.RowCount(table.name) <= 12) small.push_back(table.name);
      }
      chosen.push_back(Pick(small));
      continue;
    }
    const LinkCandidate& c = *Pick(next);
    const bool aChosen = position(c.tableA) >= 0;
    chosen.push_back(aChosen ? c.tableB : c.tableA);
    edges.push_back({position(c.tableA), position(c.tableB), c.fieldA, c.fieldB, c.ordered});
  }
  // Now and then a further link between two data files already linked or not.
  for (const LinkCandidate& c : catalog_.Links()) {
    const int a = position(c.tableA), b = position(c.tableB);
    if (a < 0 || b < 0 || !Chance(25)) continue;
    bool known = false;
    for (const Edge& e : edges) known = known || (e.fieldA == c.fieldA && e.fieldB == c.fieldB && e.a == a && e.b == b);
    if (!known) edges.push_back({a, b, c.fieldA, c.fieldB, c.ordered});
  }
  // The query order: the order of choice, each data file linked from one
  // before it, or now and then another order.
  std::vector<int> order(chosen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (Chance(15)) std::shuffle(order.begin(), order.end(), random_);
  std::vector<int> placeOf(chosen.size());
  for (std::size_t i = 0; i < order.size(); ++i) placeOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  for (int i : order) query.tables.push_back({chosen[static_cast<std::size_t>(i)], {}, {}});

  for (const Edge& e : edges) {
    int from = placeOf[static_cast<std::size_t>(e.a)], to = placeOf[static_cast<std::size_t>(e.b)];
    std::string fromField = e.fieldA, toField = e.fieldB;
    // A link goes from the earlier data file to the later, but for a few
    // that the driver must refuse.
    if ((from > to) != Chance(3)) {
      std::swap(from, to);
      std::swap(fromField, toField);
    }
    // Two links between the same data files become one with two pairs.
    Link* same = nullptr;
    for (Link& link : query.links) {
      if (link.from == from && link.to == to) same = &link;
    }
    if (same != nullptr && Chance(70)) {
      same->pairs.emplace_back(fromField, toField);
      continue;
    }
    Link link;
    link.from = from;
    link.to = to;
    link.pairs.emplace_back(fromField, toField);
    const CatalogTable& target = catalog_.Table(query.tables[static_cast<std::size_t>(to)].name);
    const CatalogTable& source = catalog_.Table(query.tables[static_cast<std::size_t>(from)].name);
    if (target.client && source.client && Chance(30)) {
      const std::string& client = target.fields.front().name;
      link.pairs.insert(Chance(50) ? link.pairs.begin() : link.pairs.end(), {source.fields.front().name, client});
    }
    const int kind = Below(100);
    if (kind < 50) {
      link.joinType = 3;
    } else if (kind < 78) {
      link.joinType = 4;
    } else if (kind < 82) {
      link.joinType = static_cast<std::uint16_t>(5 + Below(2));
    } else if (e.ordered || kind < 86) {
      link.joinType = static_cast<std::uint16_t>(7 + Below(5));
    } else {
      link.joinType = 3;
    }
    query.links.push_back(link);
  }
  // The report engine passes the links in any order.
  if (Chance(30)) std::shuffle(query.links.begin(), query.links.end(), random_);
}

void Generator::ChooseFields(Query& query) {
  std::vector<std::set<std::string>> linkSources(query.tables.size());
  for (const Link& link : query.links) {
    for (const auto& pair : link.pairs) linkSources[static_cast<std::size_t>(link.from)].insert(pair.first);
  }
  for (std::size_t t = 0; t < query.tables.size(); ++t) {
    QueryTable& table = query.tables[t];
    const CatalogTable& own = catalog_.Table(table.name);
    // A data file that only restricts the rows delivers no field.
    const bool none = linkSources[t].empty() && Chance(10);
    for (const CatalogField& field : own.fields) {
      if (!field.Deliverable() || none) continue;
      const bool source = linkSources[t].count(field.name) > 0;
      if (source || Chance(field.IsMemo() ? 60 : 40)) table.record1.push_back(field.name);
      if (Chance(field.IsMemo() ? 5 : 20)) table.record2.push_back(field.name);
    }
  }
  // Now and then the first data cluster asks for one of its data fields
  // alone, which the driver once answered without running a program.
  QueryTable& first = query.tables.front();
  const CatalogTable& own = catalog_.Table(first.name);
  if (own.IsDataCluster() && linkSources.front().empty() && Chance(15)) {
    std::vector<std::string> data;
    for (std::size_t j = static_cast<std::size_t>(own.keyCount); j < own.fields.size(); ++j) {
      if (own.fields[j].Deliverable()) data.push_back(own.fields[j].name);
    }
    if (!data.empty()) {
      first.record1 = {data[static_cast<std::size_t>(Below(static_cast<int>(data.size())))]};
      first.record2.clear();
    }
  }
}

Condition Generator::MakeCondition(const Query& query) {
  Condition condition;
  condition.table = Below(static_cast<int>(query.tables.size()));
  const CatalogTable& table = catalog_.Table(query.tables[static_cast<std::size_t>(condition.table)].name);
  std::vector<const CatalogField*> fields;
  for (std::size_t j = table.client ? 1 : 0; j < table.fields.size(); ++j) {
    if (table.fields[j].Selectable()) fields.push_back(&table.fields[j]);
  }
  const CatalogField& field = *Pick(fields);
  condition.field = field.name;
  condition.lowerCaseNames = Chance(10);
  condition.valueType = field.ValueType();
  condition.include = Chance(75);
  const int ranges = std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 2, 3}[static_cast<std::size_t>(Below(10))];
  for (int r = 0; r < ranges; ++r) condition.ranges.push_back(MakeRange(table, field));
  // Now and then a range without bounds, which restricts nothing.
  if (Chance(4)) condition.ranges.insert(condition.ranges.begin() + Below(ranges + 1), Range{});
  return condition;
}

Range Generator::MakeRange(const CatalogTable& table, const CatalogField& field) {
  Range range;
  const bool text = field.inttype == 'C' || field.inttype == 'N';
  const int kind = Below(100);
  if (text && kind < 25) {
    range.low = range.high = MakePattern(table, field);
  } else if (kind < 55) {
    range.low = range.high = MakeValue(table, field);
  } else {
    range.lowInclusive = Chance(50);
    range.highInclusive = Chance(50);
    if (kind < 80) {
      range.low = MakeValue(table, field);
      range.high = MakeValue(table, field);
    } else if (kind < 90) {
      range.low = MakeValue(table, field);
    } else {
      range.high = MakeValue(table, field);
    }
    // Bounds that are the same value make an equality test.
    if (range.low && range.high && range.low->text == range.high->text) range.lowInclusive = range.highInclusive = true;
  }
  return range;
}

std::string Generator::MakeText(const CatalogTable& table, const CatalogField& field) {
  const std::vector<std::string>& values = catalog_.Values(table.name, field.name);
  const std::string sample = values.empty() ? "" : Latin1FromUtf8(Pick(values));
  const std::size_t length = static_cast<std::size_t>(field.length);
  const int kind = Below(100);
  if (field.inttype == 'N') {
    if (kind < 60 || sample.empty()) return sample.empty() ? "0" : sample;
    if (kind < 80) {
      const std::size_t digit = sample.find_first_not_of('0');
      return digit == std::string::npos ? "0" : sample.substr(digit);
    }
    std::string digits;
    for (std::size_t i = 1 + static_cast<std::size_t>(Below(static_cast<int>(length))); i > 0; --i) {
      digits += static_cast<char>('0' + Below(10));
    }
    return digits;
  }
  // Now and then a text longer than the field, which cannot select exactly.
  if (Chance(2)) return sample + kAlphabet[Below(12)];
  if (kind < 60) return sample;
  if (kind < 75 && !sample.empty()) return Stripped(sample.substr(0, 1 + static_cast<std::size_t>(Below(static_cast<int>(sample.size())))));
  if (kind < 85 && !sample.empty()) {
    std::string changed = sample;
    changed[static_cast<std::size_t>(Below(static_cast<int>(changed.size())))] = kAlphabet[Below(sizeof kAlphabet - 1)];
    return Stripped(changed);
  }
  if (kind < 95) {
    std::string random;
    for (std::size_t i = 1 + static_cast<std::size_t>(Below(static_cast<int>(std::min<std::size_t>(length, 8)))); i > 0; --i) {
      random += kAlphabet[Below(sizeof kAlphabet - 1)];
    }
    return Stripped(random);
  }
  return "";
}

std::string Generator::MakeDecimal(const CatalogTable& table, const CatalogField& field) {
  const std::vector<std::string>& values = catalog_.Values(table.name, field.name);
  const int kind = Below(100);
  if (kind < 60 && !values.empty()) return Pick(values);
  const int decimals = field.inttype == 'P' ? field.decimals : Below(4);
  // Room for the integer digits of a packed field; floats stay readable.
  const int integerDigits = field.inttype == 'P' ? std::min(field.length - field.decimals, 9) : 6;
  long long whole = 0;
  for (int i = Below(integerDigits + 1); i > 0; --i) whole = whole * 10 + Below(10);
  std::string text = (Chance(30) ? "-" : "") + std::to_string(whole);
  // Fewer decimals than the field has, now and then: the number as typed.
  const int typed = decimals == 0 ? 0 : Below(decimals + 1);
  if (typed > 0) {
    text += ".";
    for (int i = 0; i < typed; ++i) text += static_cast<char>('0' + Below(10));
  }
  return text;
}

UserValue Generator::MakeValue(const CatalogTable& table, const CatalogField& field) {
  UserValue value;
  value.type = field.ValueType();
  const std::vector<std::string>& values = catalog_.Values(table.name, field.name);
  switch (field.inttype) {
    case 'D': {
      std::string sample = values.empty() ? "" : Pick(values);
      if (Chance(40) || sample == "00000000" || sample.empty()) {
        sample = DateOfDayNumber(DayNumber(1950, 1, 1) + Below(80 * 366));
      }
      value.text = sample;
      break;
    }
    case 'T': {
      std::string sample = values.empty() ? "" : Pick(values);
      if (Chance(40) || sample.empty()) {
        const int seconds = Below(86400);
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        sample = text;
      }
      value.text = sample;
      break;
    }
    case 'P': case 'F': value.text = MakeDecimal(table, field); break;
    case 'I': case 's': case 'b': {
      if (Chance(60) && !values.empty()) {
        value.text = Pick(values);
        break;
      }
      const long long low = field.inttype == 'I' ? -2147483648LL : field.inttype == 's' ? -32768 : 0;
      const long long high = field.inttype == 'I' ? 2147483647LL : field.inttype == 's' ? 32767 : 255;
      const long long n = Chance(20) ? (Chance(50) ? low : high) : low + static_cast<long long>(random_() % static_cast<std::uint64_t>(high - low + 1));
      value.text = std::to_string(n);
      break;
    }
    default: value.text = MakeText(table, field); break;
  }
  return value;
}

UserValue Generator::MakePattern(const CatalogTable& table, const CatalogField& field) {
  UserValue value;
  value.type = 11;
  static const std::vector<std::string> kFixed = {"*%*", "*_*", "*#*", "1_0*", "*'*", "\\*", "%", "_", "#",
                                                  "*\\?*", "M?T-*", "*\xFC*", "*: 50%;", "??"};
  const std::vector<std::string>& values = catalog_.Values(table.name, field.name);
  const std::string sample = values.empty() ? "" : Latin1FromUtf8(Pick(values));
  if (Chance(30)) {
    value.text = kStartWithKeyword + sample.substr(0, static_cast<std::size_t>(Below(static_cast<int>(sample.size()) + 1)));
    return value;
  }
  std::string pattern;
  if (Chance(15)) {
    pattern = Pick(kFixed);
  } else {
    if (Chance(20)) pattern += '*';
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const char c = sample[i];
      const int kind = Below(100);
      if (kind < 12) {
        pattern += '?';
      } else if (kind < 20) {
        pattern += '*';
        i += static_cast<std::size_t>(Below(3));
      } else if (c == '*' || c == '?' || c == '\\') {
        pattern += '\\';
        pattern += c;
      } else if (std::isalpha(static_cast<unsigned char>(c)) && Chance(8)) {
        // A letter of the other case matches nothing: patterns keep case.
        pattern += static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c))
                                                                                  : std::tolower(static_cast<unsigned char>(c)));
      } else {
        pattern += c;
      }
    }
    if (Chance(20)) pattern += '*';
  }
  value.text = kLikeKeyword + Stripped(pattern);
  return value;
}

}  // namespace r3test::differential
