// The interpreter: runs a compiled Program's forms with ABAP's semantics.
// Data objects live in slots: one per global, per static of a form, and per
// parameter, local and field symbol of a running form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "abap/conversion.h"
#include "abap/program.h"
#include "abap/statements.h"
#include "abap/system_services.h"

namespace abap {

struct RunLimits {
  // Statements executed before the run ends with TIME_OUT (a program that
  // loops for ever must not hang the caller): the stand-in's stand-in for a
  // real system's wall-clock limit, counted so that a program ends at the
  // same place on every machine. A query program spends about 200
  // statements on a record, so this lets a few million records through.
  long long maxStatements = 1'000'000'000;
  // Bytes one internal table may hold before the run ends with a runtime
  // error (a program that appends for ever must not exhaust the memory).
  long long maxTableBytes = 512LL * 1024 * 1024;
  // Bytes all data objects of the run may hold together before it ends
  // with a runtime error: many large fields or strings that keep growing
  // must not exhaust the memory either.
  long long maxMemoryBytes = 1024LL * 1024 * 1024;
  // Nesting of PERFORM calls before the run ends with STACK_OVERFLOW, far
  // above the few levels a generated program nests (about one per table of
  // a query). A real system's limit is its memory; here the thread's stack
  // also ends a run that nests deeper than it holds (stack_room.h).
  int maxCallDepth = 1000;
};

// A data object or part of one; owner keeps the storage alive (a field
// symbol may point into a table row that the table later drops).
struct Ref {
  std::shared_ptr<Value> owner;
  Value* p = nullptr;
};

struct Slot {
  Ref value;   // the data object, or the table of a table with header line
  Ref header;  // the header line, when there is one
};

class Interpreter {
 public:
  Interpreter(const Program& program, const Session& session, SystemServices* services, const RunLimits& limits);

  // Runs the form with table (and its header line) as its TABLES parameter.
  void RunForm(const std::string& name, const Ref& table, const Ref& header);

 private:
  enum class Flow { Normal, Exit, Continue };

  // run set-up, frames, the statement count and the memory budget
  // (interpreter.cpp)
  void Step() {
    if (++steps_ > limits_.maxStatements) FailTimeOut();
  }
  [[noreturn]] void FailTimeOut();
  void Call(const Form& form, std::vector<Slot> params);
  // The slots of a call of form, the locals at their start values; and
  // back for the next call when the form ends.
  std::vector<Slot> TakeFrame(const Form& form, size_t params);
  void KeepFrame(const Form& form, size_t params, std::vector<Slot> frame);
  Slot MakeSlot(const Var& v);
  void CheckTableSize(const Value& table);
  // The run's memory budget: NoteGrowth counts bytes that data objects took
  // on; after every eighth of the budget, CheckMemory adds up what all
  // reachable data holds and ends the run when it is over the budget.
  // ReserveData counts data objects about to be made, before they are.
  void NoteGrowth(size_t bytes);
  void ReserveData(const std::vector<const Var*>& vars);
  void CheckMemory(long long extra);
  int SyField(const char* field);
  void SetSy(const char* field, long long v);
  // sy-subrc, set by most statements: its component found once.
  void SetSubrc(long long v) {
    if (subrc_ < sy_->fields.size()) sy_->fields[subrc_].integer = v;
  }
  long long GetSyIndex();

  // data access (interpreter_data.cpp)
  // Every operand goes through these: they are inline, their failures are
  // out of line.
  Slot& SlotOf(const Var& v) {
    switch (v.storage) {
      case Storage::Global: return globals_[static_cast<size_t>(v.slot)];
      case Storage::Static:
        // Statics are mostly used by the form that owns them, many in a row.
        if (v.owner != lastStaticsOwner_) SwitchStatics(v.owner);
        return (*lastStatics_)[static_cast<size_t>(v.slot)];
      case Storage::Frame: break;
    }
    if (!frame_ || static_cast<size_t>(v.slot) >= frameSize_) FailOutsideForm(v);
    return (*frame_)[static_cast<size_t>(v.slot)];
  }
  const Ref& BaseOf(const DataRef& r) {
    Slot& s = SlotOf(*r.var);
    const Ref* base = &s.value;
    if (r.var->fieldSymbol) {
      if (!base->p) FailUnassigned(*r.var);
    } else if (!r.wantTable && s.header.p) {
      base = &s.header;
    }
    if (!base->p) FailNoStorage(*r.var);
    return *base;
  }
  // The data object without a share of its owner, for uses that end before
  // the next statement.
  Value* ResolvePtr(const DataRef& r) {
    Value* p = BaseOf(r).p;
    for (int idx : r.path) {
      if (p->kind() != Kind::Struct || idx < 0 || static_cast<size_t>(idx) >= p->fields.size()) FailStructure(*r.var);
      p = &p->fields[static_cast<size_t>(idx)];
    }
    return p;
  }
  Ref Resolve(const DataRef& r);
  void SwitchStatics(const Form* owner);
  [[noreturn]] static void FailOutsideForm(const Var& v);
  [[noreturn]] static void FailUnassigned(const Var& v);
  [[noreturn]] static void FailNoStorage(const Var& v);
  [[noreturn]] static void FailStructure(const Var& v);
  Value* ResolveTable(const DataRef& r);
  Value Read(const DataRef& r);
  void Write(const DataRef& r, const Value& v);
  void WriteText(const DataRef& r, const std::string& text, bool* truncated = nullptr);
  void SubfieldBounds(const DataRef& r, const Value& base, size_t& off, size_t& len);

  // expressions and conditions (interpreter_expr.cpp)
  Value Eval(const Expr& e);
  const Value& Operand(const Expr& e, TempValue& tmp);
  CalcKind KindOf(const Expr& e);
  Number EvalNumber(const Expr& e, CalcKind kind);
  bool Test(const Cond& c);
  static bool IsArithmetic(const Expr& e) {
    return e.kind == ExprKind::Binary || e.kind == ExprKind::Negate || e.kind == ExprKind::Function;
  }
  long long EvalInt(const Expr& e);
  // Fast paths for integers: exact results or false (then the full rules
  // run and give the same value or the same runtime error).
  bool TryInteger(const Expr& e, long long& out);
  bool IntegerLeaf(const Value& v, long long& out);
  // Stores an integer as a move of an I value would; false for targets it
  // does not handle.
  bool StoreInteger(Value& target, long long v);
  void WriteInteger(const DataRef& r, long long v);
  std::string EvalText(const Expr& e);

  // statements (interpreter_statements.cpp): Exec counts the statement and
  // names its line in the errors that pass; ExecStmt hands each kind to its
  // function.
  Flow ExecBlock(const Block& block);
  Flow Exec(const Stmt& s);
  Flow ExecStmt(const Stmt& s);
  Flow ExecAssign(const AssignStmt& s);
  Flow ExecClear(const ClearStmt& s);
  Flow ExecRefresh(const RefreshStmt& s);
  Flow ExecIf(const IfStmt& s);
  Flow ExecDo(const DoStmt& s);
  Flow ExecWhile(const WhileStmt& s);
  Flow ExecLoop(const LoopStmt& s);
  Flow ExecCheck(const CheckStmt& s);
  Flow ExecPerform(const PerformStmt& s);
  Flow ExecShift(const ShiftStmt& s);
  Flow ExecConcatenate(const ConcatenateStmt& s);
  bool ConcatenateInPlace(const ConcatenateStmt& s);
  Flow ExecDescribeField(const DescribeFieldStmt& s);
  Flow ExecDescribeTable(const DescribeTableStmt& s);
  Flow ExecAssignFs(const AssignFsStmt& s);
  Flow ExecAppend(const AppendStmt& s);
  Flow ExecInsert(const InsertStmt& s);
  Flow ExecRaise(const RaiseStmt& s);
  Flow ExecCondense(const CondenseStmt& s);
  Flow ExecTranslate(const TranslateStmt& s);
  // The line APPEND or INSERT adds to table: the source's value, an initial
  // line, or else the table's header line.
  void LineToAdd(const Value& table, const DataRef& ref, const Expr* source, bool initial, TempValue& row);

  // database statements (interpreter_sql.cpp)
  Flow ExecSelect(const SelectStmt& s);
  Flow ExecCallFunction(const CallFunctionStmt& s);
  Flow ExecAuthorityCheck(const AuthorityCheckStmt& s);
  Flow ExecCallKernel(const CallKernelStmt& s);
  Flow ExecImport(const ImportStmt& s);
  SqlCondition BuildCondition(const SqlCond& c);
  SystemServices& Services(const char* what);

  const Program& program_;
  Session session_;
  SystemServices* services_;
  RunLimits limits_;
  std::vector<Slot> globals_;
  std::map<const Form*, std::vector<Slot>> statics_;
  const Form* lastStaticsOwner_ = nullptr;
  std::vector<Slot>* lastStatics_ = nullptr;
  std::vector<Slot>* frame_ = nullptr;
  size_t frameSize_ = 0;  // frame_->size()
  std::vector<const std::vector<Slot>*> frames_;  // every running form's slots
  std::map<const Form*, std::vector<std::vector<Slot>>> spareFrames_;
  long long grownSinceCheck_ = 0;
  const Value* whereRow_ = nullptr;
  Value* sy_ = nullptr;
  size_t subrc_ = static_cast<size_t>(-1);
  std::vector<std::pair<const char*, int>> syFields_;
  long long steps_ = 0;
  int depth_ = 0;  // PERFORM nesting
  // Calls recurse on the C++ stack: a run ends before a call's frames
  // reach this address.
  std::uintptr_t stackFloor_;
};

// The value of a numeric text of blanks and at most 18 digits.
bool NumericTextValue(const std::string& text, long long& out);

// SqlValue of a data object as it crosses to the system: character fields
// without trailing blanks, integers, decimals as text, floats, bytes as hex.
SqlValue ToSqlValue(const Value& v);
// Moves a SqlValue into a data object with ABAP's conversion rules.
void FromSqlValue(const SqlValue& s, Value& target);

}  // namespace abap
