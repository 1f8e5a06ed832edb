// A thin RAII layer over SQLite: one connection and its prepared
// statements. Every value reaches SQL through a bound parameter; the only
// text ever pasted into SQL is an identifier the caller has validated.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace r3sim {

// Thrown for any SQLite failure; the message carries SQLite's own text.
struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;

  // Parameters count from 1, as in SQLite.
  void BindText(int index, std::string_view text);
  void BindInt(int index, long long value);
  void BindReal(int index, double value);
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);

  // Returns true while a row is available.
  bool Step();
  // Clears bindings and makes the statement ready to run again.
  void Reset();

  int ColumnCount() const;
  bool IsNull(int column) const;
  std::string Text(int column) const;
  long long Int(int column) const;
  double Real(int column) const;
  std::string Blob(int column) const;
  int ColumnType(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };
  // Opens the file; throws DbError when it cannot be opened. ReadOnly and
  // ReadWrite never create a missing file.
  Database(const std::string& path, Mode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements without parameters (schema text the program owns).
  void Exec(const std::string& sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }

 private:
  sqlite3* db_ = nullptr;
};

// Commits on Commit(), rolls back when destroyed before that.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

// Double-quotes an identifier for SQL text. Callers pass only names they
// have checked against the dictionary or that the program itself owns.
std::string QuoteIdentifier(std::string_view name);

}  // namespace r3sim
