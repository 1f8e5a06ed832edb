// The statements of a compiled program. Each carries its source line; the
// interpreter switches on kind and casts to the matching struct.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "abap/program.h"

namespace abap {

enum class StmtKind {
  Assign, Clear, Refresh, If, Do, While, Loop, Exit, Continue, Check, Perform,
  Shift, Concatenate, DescribeField, DescribeTable, Append, Insert, AssignFs,
  Raise, Condense, Translate, Select, CallFunction, AuthorityCheck, CallKernel, Import,
};

struct Stmt {
  explicit Stmt(StmtKind k, int l) : kind(k), line(l) {}
  virtual ~Stmt() = default;
  StmtKind kind;
  int line;
};

template <StmtKind K>
struct StmtOf : Stmt {
  static constexpr StmtKind kKind = K;
  explicit StmtOf(int l) : Stmt(K, l) {}
};

struct AssignStmt : StmtOf<StmtKind::Assign> {
  using StmtOf::StmtOf;
  DataRef target;
  ExprPtr value;
};

struct ClearStmt : StmtOf<StmtKind::Clear> {
  using StmtOf::StmtOf;
  DataRef target;
};

struct RefreshStmt : StmtOf<StmtKind::Refresh> {
  using StmtOf::StmtOf;
  DataRef table;
};

struct IfStmt : StmtOf<StmtKind::If> {
  using StmtOf::StmtOf;
  std::vector<std::pair<CondPtr, Block>> branches;
  Block otherwise;
};

struct DoStmt : StmtOf<StmtKind::Do> {
  using StmtOf::StmtOf;
  ExprPtr times;  // null: until EXIT
  Block body;
};

struct WhileStmt : StmtOf<StmtKind::While> {
  using StmtOf::StmtOf;
  CondPtr cond;
  Block body;
};

struct LoopStmt : StmtOf<StmtKind::Loop> {
  using StmtOf::StmtOf;
  DataRef table;
  DataRef into;                    // INTO wa, or the header line
  bool hasInto = false;
  const Var* assigning = nullptr;  // ASSIGNING <fs>
  CondPtr where;
  ExprPtr from, to;
  Block body;
};

struct ExitStmt : StmtOf<StmtKind::Exit> { using StmtOf::StmtOf; };
struct ContinueStmt : StmtOf<StmtKind::Continue> { using StmtOf::StmtOf; };

struct CheckStmt : StmtOf<StmtKind::Check> {
  using StmtOf::StmtOf;
  CondPtr cond;
};

struct PerformStmt : StmtOf<StmtKind::Perform> {
  using StmtOf::StmtOf;
  std::string form;
  const Form* target = nullptr;  // resolved once all forms are known
  std::vector<DataRef> tables;
  std::vector<ExprPtr> usings;   // Ref expressions pass by reference
  std::vector<ExprPtr> changings;
};

struct ShiftStmt : StmtOf<StmtKind::Shift> {
  using StmtOf::StmtOf;
  DataRef target;
  bool right = false;
  bool circular = false;
  ExprPtr places;                 // BY n PLACES
  ExprPtr upTo;                   // UP TO substring
  ExprPtr deleting;               // DELETING LEADING/TRAILING mask
  bool leading = true;
};

struct ConcatenateStmt : StmtOf<StmtKind::Concatenate> {
  using StmtOf::StmtOf;
  std::vector<ExprPtr> parts;
  DataRef target;
  ExprPtr separator;
  bool respectingBlanks = false;
};

struct DescribeFieldStmt : StmtOf<StmtKind::DescribeField> {
  using StmtOf::StmtOf;
  DataRef field;
  DataRef length, type, decimals;
  bool hasLength = false, hasType = false, hasDecimals = false;
};

struct DescribeTableStmt : StmtOf<StmtKind::DescribeTable> {
  using StmtOf::StmtOf;
  DataRef table;
  DataRef lines;
  bool hasLines = false;
};

struct AppendStmt : StmtOf<StmtKind::Append> {
  using StmtOf::StmtOf;
  ExprPtr source;  // the line to append (the header line when not given)
  DataRef table;
  bool initialLine = false;
};

struct InsertStmt : StmtOf<StmtKind::Insert> {
  using StmtOf::StmtOf;
  ExprPtr source;
  DataRef table;
  ExprPtr index;  // null: at the end (like APPEND)
};

struct AssignFsStmt : StmtOf<StmtKind::AssignFs> {
  using StmtOf::StmtOf;
  const Var* fieldSymbol = nullptr;
  bool component = false;
  ExprPtr componentExpr;  // COMPONENT comp OF STRUCTURE struc
  DataRef source;         // the data object or the structure
};

struct RaiseStmt : StmtOf<StmtKind::Raise> {
  using StmtOf::StmtOf;
  std::string name;
};

struct CondenseStmt : StmtOf<StmtKind::Condense> {
  using StmtOf::StmtOf;
  DataRef target;
  bool noGaps = false;
};

struct TranslateStmt : StmtOf<StmtKind::Translate> {
  using StmtOf::StmtOf;
  DataRef target;
  bool toUpper = true;
};

// A WHERE condition of Open SQL as written; values are expressions read
// when the statement runs.
struct SqlCond;
using SqlCondPtr = std::unique_ptr<SqlCond>;
struct SqlCond {
  enum class Kind { Compare, Like, NotLike, And, Or, Not } kind = Kind::Compare;
  std::string column;
  std::string op;
  ExprPtr value;
  ExprPtr escape;  // Like, NotLike: the operand of ESCAPE, or null
  std::vector<SqlCondPtr> kids;
};

struct SelectStmt : StmtOf<StmtKind::Select> {
  using StmtOf::StmtOf;
  SqlSource source;
  bool single = false, distinct = false, countStar = false;
  std::vector<std::string> columns;  // empty: *
  SqlCondPtr where;
  std::vector<std::string> orderBy;
  bool orderByPrimaryKey = false;
  ExprPtr upTo;
  enum class Into { WorkArea, Fields, Table, AppendingTable } into = Into::WorkArea;
  std::vector<DataRef> targets;  // WorkArea/Fields: the targets; Table: the table
  bool loop = false;             // SELECT ... ENDSELECT
  Block body;
};

struct CallFunctionStmt : StmtOf<StmtKind::CallFunction> {
  using StmtOf::StmtOf;
  std::string name;
  std::vector<std::pair<std::string, ExprPtr>> exporting;
  std::vector<std::pair<std::string, DataRef>> importing, tables, changing;
  std::vector<std::pair<std::string, int>> exceptions;  // OTHERS included
};

struct AuthorityCheckStmt : StmtOf<StmtKind::AuthorityCheck> {
  using StmtOf::StmtOf;
  ExprPtr object;
  std::vector<std::pair<ExprPtr, ExprPtr>> fields;  // ID ... FIELD ... (DUMMY: null)
};

struct CallKernelStmt : StmtOf<StmtKind::CallKernel> {
  using StmtOf::StmtOf;
  std::string name;
  std::vector<std::pair<std::string, ExprPtr>> ids;  // ID 'name' FIELD value
  const Var* dfies = nullptr;  // the work area C_DD_READ_FIELD fills
};

struct ImportStmt : StmtOf<StmtKind::Import> {
  using StmtOf::StmtOf;
  std::vector<std::pair<std::string, DataRef>> pieces;
  std::string dbtab, area;
  ExprPtr id;
};

}  // namespace abap
