// Random reports on the demo system, reproducible from a seed: one to three
// data files (tables of every kind and data clusters) linked on fields that hold the same kind of value (equal, left
// outer and comparison links, sometimes with the client pair or a second
// pair), random fields in both record buffers, and selections of every kind
// the report engine passes (equal values, ranges with included and excluded
// bounds, open ranges, exclusions, patterns) with values of the fields' own
// types, most of them taken from the data so that they select something.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "differential_catalog.h"
#include "differential_query.h"

namespace r3test::differential {

class Generator {
 public:
  Generator(const Catalog& catalog, std::uint64_t seed) : catalog_(catalog), random_(seed) {}
  Query Next();

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

  void ChooseTables(Query& query);
  void ChooseFields(Query& query);
  Condition MakeCondition(const Query& query);
  Range MakeRange(const CatalogTable& table, const CatalogField& field);
  UserValue MakeValue(const CatalogTable& table, const CatalogField& field);
  UserValue MakePattern(const CatalogTable& table, const CatalogField& field);
  std::string MakeText(const CatalogTable& table, const CatalogField& field);
  std::string MakeDecimal(const CatalogTable& table, const CatalogField& field);

  const Catalog& catalog_;
  std::mt19937_64 random_;
};

}  // namespace r3test::differential
