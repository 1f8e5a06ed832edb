// The compiled program: data objects known by the compiler, expressions,
// conditions and statements, as the parser leaves them for the interpreter.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "abap/types.h"
#include "abap/value.h"

namespace abap {

struct Form;

enum class Storage {
  Global,  // program data, TABLES work areas, sy, space
  Static,  // STATICS of a form: one instance for the whole run
  Frame,   // parameters, DATA and FIELD-SYMBOLS of a form: one per call
};

// A data object as the compiler knows it.
struct Var {
  std::string name;
  Storage storage = Storage::Global;
  const Form* owner = nullptr;  // Static/Frame: the form
  int slot = 0;
  TypePtr type;                 // null: generic (untyped parameter, field symbol)
  // A parameter generic in its length only (TYPE c, n, x, p) or typed as
  // any table: the kind the actual parameter must have; none for TYPE ANY.
  std::optional<Kind> genericKind;
  bool hasHeader = false;       // internal table with header line
  bool readOnly = false;        // constants
  bool fieldSymbol = false;
  bool parameter = false;
  std::shared_ptr<Value> start; // start value (VALUE addition) or null
  bool IsTable() const { return type && type->kind == Kind::Table; }
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// A reference to a data object or part of it: name, components,
// offset/length.
struct DataRef {
  const Var* var = nullptr;
  bool wantTable = false;  // the table, not its header line (itab[] or table position)
  std::vector<int> path;   // component indexes below the variable
  ExprPtr offset, length;  // <f>+off(len)
  bool hasOffset = false;
  TypePtr type;            // static type after path (null when generic)
  int line = 0;
};

enum class ExprKind { Literal, Ref, RowComponent, Negate, Binary, Function };

// Operators and built-in functions by code, so that running a program does
// not compare their names.
enum class Op : unsigned char {
  None,
  Add, Subtract, Multiply, Divide, Div, Mod, Power,
  Strlen, Xstrlen, Lines, Abs, Sign, Frac, Ceil, Floor, Trunc, OtherFunction,
  Eq, Ne, Lt, Gt, Le, Ge, Cp, Np, Co, Cn, Ca, Na, Cs, Ns,
};
// The code of an operator, function or comparison as the parser writes it.
Op OpFromName(const std::string& name);

struct Expr {
  ExprKind kind = ExprKind::Literal;
  int line = 0;
  std::shared_ptr<Value> literal;  // Literal
  DataRef ref;                     // Ref
  std::vector<int> rowPath;        // RowComponent: component of the LOOP ... WHERE line
  TypePtr rowType;
  std::string op;                  // Binary: + - * / DIV MOD **; Function: STRLEN LINES ABS ...
  Op code = Op::None;              // op as a code
  std::vector<ExprPtr> args;       // Binary: two; Negate: one; Function: its arguments
};

struct Cond;
using CondPtr = std::unique_ptr<Cond>;

enum class CondKind { And, Or, Not, Compare, IsInitial, IsAssigned, Between };

struct Cond {
  CondKind kind = CondKind::Compare;
  int line = 0;
  std::string op;              // Compare: = <> < > <= >= CP NP CO CN CA NA CS NS
  Op code = Op::None;          // op as a code
  std::vector<ExprPtr> args;   // Compare: two; Between: three; IsInitial: one
  const Var* fieldSymbol = nullptr;  // IsAssigned
  std::vector<CondPtr> kids;   // And, Or: two or more; Not: one
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct Param {
  std::string name;
  const Var* var = nullptr;
  bool byValue = false;
};

struct Form {
  std::string name;
  int line = 0;
  std::vector<Param> tables, usings, changings;
  std::vector<const Var*> frameVars;   // in slot order: parameters first
  std::vector<const Var*> staticVars;
  Block body;
};

// A dictionary table read by a SELECT, with its columns.
struct SqlSource {
  std::string table;
  DictStructure structure;
  bool known = false;  // compile time had the dictionary
};

struct Program {
  std::deque<Var> vars;                     // every data object; stable addresses
  std::vector<const Var*> globals;          // in slot order
  std::map<std::string, std::unique_ptr<Form>> forms;
  const Var* sy = nullptr;
  TypePtr zqdtab1024;
};

}  // namespace abap
