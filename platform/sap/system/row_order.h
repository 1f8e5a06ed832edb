// The order in which a SELECT without ORDER BY returns its rows. A real
// database promises none; by default the stand-in returns primary-key
// order, and with a shuffle seed it returns the rows in an order that looks
// random but is the same for the same seed and the same rows, so that a
// program (or a test) that relies on an order it was never promised fails,
// and fails the same way every time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "abap/system_services.h"

namespace r3sim {

class Database;

// The system setting (SIM_INFO NAME) and the environment variable that
// switch shuffling on with their seed, a decimal number. The variable, when
// set and not empty, wins over the file's setting.
inline constexpr const char kShuffleSeedSetting[] = "SHUFFLE_SEED";
inline constexpr const char kShuffleSeedVariable[] = "R3SIM_SHUFFLE_SEED";

// A seed as written: decimal digits only, below 2^63 (SQLite's integers).
std::optional<std::uint64_t> ParseShuffleSeed(std::string_view text);

// The seed rows without ORDER BY are shuffled with, or none for primary-key
// order: the environment variable, else the file's setting. False with
// error filled when either holds something that is not a seed.
bool ReadShuffleSeed(Database& db, std::optional<std::uint64_t>& seed, std::string& error);

// Registers the SQL function SIM_SHUFFLE(seed, value...) on a connection:
// a 64-bit hash of the values mixed with the seed, to sort rows by.
void RegisterRowShuffle(sqlite3* db);

// The ORDER BY term that shuffles the rows of a result: SIM_SHUFFLE over
// the given columns (those that tell the rows apart).
std::string ShuffleOrderTerm(std::uint64_t seed, const std::vector<const abap::DictField*>& columns);

}  // namespace r3sim
