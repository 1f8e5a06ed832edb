// A thin RAII layer over SQLite: one connection and its prepared
// statements. Every value reaches SQL through a bound parameter; the only
// text ever pasted into SQL is an identifier the caller has validated.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
  // The column's text as SQLite holds it, valid until the next step.
  std::string_view TextView(int column) const;
  long long Int(int column) const;
  double Real(int column) const;
  std::string Blob(int column) const;
  int ColumnType(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database;

// A statement lent from its connection's cache for one run of it; when the
// lease ends the statement is reset and goes back to the cache, so the same
// SQL text is prepared only once per connection (a statement still lent out
// gets a second one beside it).
class StatementLease {
 public:
  StatementLease(Database& db, std::string sql, std::unique_ptr<Statement> statement);
  ~StatementLease();
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;
  StatementLease(StatementLease&& other) noexcept;

  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_.get(); }

 private:
  Database* db_;
  std::string sql_;
  std::unique_ptr<Statement> statement_;
};

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };
  // Opens the file; throws DbError when it cannot be opened. ReadOnly and
  // ReadWrite never create a missing file. A Database is used by one thread
  // at a time.
  Database(const std::string& path, Mode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements without parameters (schema text the program owns).
  void Exec(const std::string& sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  // A prepared statement for sql from the cache (prepared on first use).
  StatementLease Lease(const std::string& sql);

  // One read transaction over several statements; nested calls count.
  // Failures are ignored: the statements then run in autocommit mode.
  void BeginRead();
  void EndRead();

 private:
  friend class StatementLease;
  // Statements kept are few: one per SQL text a program runs.
  static constexpr size_t kMaxCached = 256;

  sqlite3* db_ = nullptr;
  std::map<std::string, std::vector<std::unique_ptr<Statement>>> idle_;
  size_t idleCount_ = 0;
  int readDepth_ = 0;
  bool readOpen_ = false;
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
