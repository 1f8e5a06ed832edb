// Shuffled row order for SELECTs without ORDER BY: the setting, and the SQL
// function the rows are sorted by.
#include "row_order.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "sqlite_db.h"

namespace r3sim {

namespace {

// splitmix64's finaliser: every bit of the input moves every bit of the
// output, so neighbouring keys land far apart.
std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t HashBytes(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  return hash;
}

// SIM_SHUFFLE(seed, value...): the values are told apart by their type and
// their content, so that the text '1' and the integer 1 hash differently.
void Shuffle(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc < 1) {
    sqlite3_result_error(context, "SIM_SHUFFLE needs a seed", -1);
    return;
  }
  std::uint64_t hash = Mix(static_cast<std::uint64_t>(sqlite3_value_int64(argv[0])));
  for (int i = 1; i < argc; ++i) {
    sqlite3_value* v = argv[i];
    const int type = sqlite3_value_type(v);
    hash = HashBytes(hash, &type, sizeof type);
    switch (type) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        hash = HashBytes(hash, &n, sizeof n);
        break;
      }
      case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        hash = HashBytes(hash, &d, sizeof d);
        break;
      }
      case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(v);
        hash = HashBytes(hash, text, static_cast<std::size_t>(sqlite3_value_bytes(v)));
        break;
      }
      case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(v);
        hash = HashBytes(hash, blob, static_cast<std::size_t>(sqlite3_value_bytes(v)));
        break;
      }
      default: break;
    }
    hash = Mix(hash);
  }
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(hash));
}

}  // namespace

std::optional<std::uint64_t> ParseShuffleSeed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t seed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (seed > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return seed;
}

bool ReadShuffleSeed(Database& db, std::optional<std::uint64_t>& seed, std::string& error) {
  seed.reset();
  std::string text, source;
  if (const char* variable = std::getenv(kShuffleSeedVariable); variable != nullptr && *variable != '\0') {
    text = variable;
    source = std::string("the environment variable ") + kShuffleSeedVariable;
  } else {
    Statement s = db.Prepare("SELECT VALUE FROM SIM_INFO WHERE NAME = ?");
    s.BindText(1, kShuffleSeedSetting);
    if (!s.Step()) return true;
    text = s.Text(0);
    source = std::string("the system setting ") + kShuffleSeedSetting;
  }
  seed = ParseShuffleSeed(text);
  if (!seed) {
    error = source + " is '" + text + "', not a seed (a decimal number below 2^63)";
    return false;
  }
  return true;
}

void RegisterRowShuffle(sqlite3* db) {
  sqlite3_create_function_v2(db, "SIM_SHUFFLE", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Shuffle,
                             nullptr, nullptr, nullptr);
}

std::string ShuffleOrderTerm(std::uint64_t seed, const std::vector<const abap::DictField*>& columns) {
  std::string term = "SIM_SHUFFLE(" + std::to_string(seed);
  for (const abap::DictField* f : columns) term += ", " + QuoteIdentifier(f->name);
  return term + ")";
}

}  // namespace r3sim
