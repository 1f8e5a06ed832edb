// Running forms: slots, data references and the processing statements.
#include "abap/interpreter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <set>

#include "abap/compare.h"
#include "abap/errors.h"
#include "abap/stack_room.h"

namespace abap {
namespace {

int SyIndexOf(const Value& sy, const char* name) { return FindComponent(sy.Ty(), name); }

bool IsFixedText(Kind k) { return k == Kind::C || k == Kind::N || k == Kind::D || k == Kind::T; }

}  // namespace

Interpreter::Interpreter(const Program& program, const Session& session, SystemServices* services,
                         const RunLimits& limits)
    : program_(program), session_(session), services_(services), limits_(limits), stackFloor_(StackFloor()) {
  // The program's global and static data is counted before it is made: a
  // program declaring more than the budget ends at its first line.
  try {
    ReserveData(program.globals);
    for (const auto& [name, form] : program.forms) ReserveData(form->staticVars);
  } catch (RuntimeError& e) {
    e.line = 1;
    throw;
  }
  globals_.reserve(program.globals.size());
  for (const Var* v : program.globals) globals_.push_back(MakeSlot(*v));
  for (const auto& [name, form] : program.forms) {
    std::vector<Slot>& st = statics_[form.get()];
    for (const Var* v : form->staticVars) st.push_back(MakeSlot(*v));
  }
  sy_ = globals_[static_cast<size_t>(program.sy->slot)].value.p;
  if (int i = SyIndexOf(*sy_, "SUBRC"); i >= 0) subrc_ = static_cast<size_t>(i);
  auto setText = [&](const char* f, const std::string& t) {
    int i = SyIndexOf(*sy_, f);
    if (i >= 0) SetCharView(sy_->fields[static_cast<size_t>(i)], t);
  };
  setText("LANGU", session.language);
  setText("MANDT", session.client);
  setText("UNAME", session.user);
  setText("REPID", "GENERATED");
  setText("SYSID", "R3S");
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* g = std::gmtime(&now)) tm = *g;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  setText("DATUM", buf);
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  setText("UZEIT", buf);
}

Slot Interpreter::MakeSlot(const Var& v) {
  Slot s;
  if (v.fieldSymbol || !v.type) return s;
  auto val = v.start ? std::make_shared<Value>(*v.start) : std::make_shared<Value>(v.type);
  s.value = Ref{val, val.get()};
  if (v.hasHeader && v.type->kind == Kind::Table && v.type->line) {
    auto h = std::make_shared<Value>(v.type->line);
    s.header = Ref{h, h.get()};
  }
  return s;
}

int Interpreter::SyField(const char* field) {
  // Callers name sy fields with literals: the component index is looked up
  // once per literal.
  for (const auto& [name, index] : syFields_) {
    if (name == field) return index;
  }
  int i = SyIndexOf(*sy_, field);
  syFields_.emplace_back(field, i);
  return i;
}

void Interpreter::SetSy(const char* field, long long v) {
  int i = SyField(field);
  if (i >= 0) sy_->fields[static_cast<size_t>(i)].integer = v;
}

long long Interpreter::GetSyIndex() {
  int i = SyField("INDEX");
  return sy_->fields[static_cast<size_t>(i)].integer;
}

void Interpreter::FailTimeOut() {
  ThrowRuntime("TIME_OUT", "the program ran more than " + std::to_string(limits_.maxStatements) +
                               " statements and was stopped");
}

void Interpreter::CheckTableSize(const Value& table) {
  if (table.rows.empty()) return;
  if (static_cast<long long>(table.rows.Footprint()) > limits_.maxTableBytes) {
    ThrowRuntime("TSV_TNEW_PAGE_ALLOC_FAILED", "an internal table grew beyond " +
                                                   std::to_string(limits_.maxTableBytes) + " bytes");
  }
}

void Interpreter::NoteGrowth(size_t bytes) {
  // Small writes cannot add up to much before the statement limit ends the
  // run; only large ones are counted, so checks stay rare.
  if (bytes < 4096) return;
  grownSinceCheck_ += static_cast<long long>(bytes);
  if (grownSinceCheck_ > limits_.maxMemoryBytes / 8) CheckMemory(0);
}

void Interpreter::ReserveData(const std::vector<const Var*>& vars) {
  long long need = 0;
  for (const Var* v : vars) {
    if (v->type) need += v->type->length;
  }
  if (need < 4096) return;
  grownSinceCheck_ += need;
  if (need > limits_.maxMemoryBytes || grownSinceCheck_ > limits_.maxMemoryBytes / 8) CheckMemory(need);
}

void Interpreter::CheckMemory(long long extra) {
  grownSinceCheck_ = 0;
  // A table handed down as a TABLES parameter sits in several frames; each
  // data object is counted once.
  std::set<const Value*> seen;
  long long total = extra;
  auto add = [&](const Slot& slot) {
    for (const Ref* r : {&slot.value, &slot.header}) {
      if (r->p && seen.insert(r->p).second) total += static_cast<long long>(r->p->Footprint());
    }
  };
  for (const Slot& slot : globals_) add(slot);
  for (const auto& [form, slots] : statics_) {
    for (const Slot& slot : slots) add(slot);
  }
  for (const std::vector<Slot>* frame : frames_) {
    for (const Slot& slot : *frame) add(slot);
  }
  if (total > limits_.maxMemoryBytes) {
    ThrowRuntime("TSV_TNEW_PAGE_ALLOC_FAILED", "the program's data grew beyond " +
                                                   std::to_string(limits_.maxMemoryBytes) + " bytes");
  }
}

void Interpreter::RunForm(const std::string& name, const Ref& table, const Ref& header) {
  auto it = program_.forms.find(name);
  if (it == program_.forms.end()) ThrowRuntime("PERFORM_NOT_FOUND", "the program has no form " + name);
  const Form& f = *it->second;
  if (f.tables.size() != 1 || !f.usings.empty() || !f.changings.empty()) {
    ThrowRuntime("PERFORM_PARAMETER_MISSING", "form " + name + " must have exactly one TABLES parameter");
  }
  const Var& formal = *f.tables[0].var;
  if (formal.type && formal.type->line && !SameShape(*formal.type->line, *table.p->type->line)) {
    ThrowRuntime("PERFORM_TABLES_NOT_COMPATIBLE", "the table passed to " + name + " does not match its line type");
  }
  std::vector<Slot> params(1);
  params[0].value = table;
  params[0].header = header;
  Call(f, std::move(params));
}

void Interpreter::Call(const Form& form, std::vector<Slot> params) {
  if (depth_ >= limits_.maxCallDepth) {
    ThrowRuntime("STACK_OVERFLOW", "PERFORM nested deeper than " + std::to_string(limits_.maxCallDepth) + " calls");
  }
  // Within one form, blocks nest only as deep as the compiler allows; what
  // the calls nest must leave the stack room for that.
  if (!StackRoomLeft(stackFloor_)) {
    ThrowRuntime("STACK_OVERFLOW", "PERFORM nested too deeply for the stack");
  }
  ReserveData(form.frameVars);
  size_t np = params.size();
  std::vector<Slot> frame = TakeFrame(form, np);
  for (size_t i = 0; i < np && i < frame.size(); ++i) frame[i] = std::move(params[i]);
  std::vector<Slot>* saved = frame_;
  size_t savedSize = frameSize_;
  frame_ = &frame;
  frameSize_ = frame.size();
  frames_.push_back(&frame);
  ++depth_;
  struct Restore {
    Interpreter* self;
    std::vector<Slot>* saved;
    size_t savedSize;
    ~Restore() {
      self->frame_ = saved;
      self->frameSize_ = savedSize;
      self->frames_.pop_back();
      --self->depth_;
    }
  } restore{this, saved, savedSize};
  ExecBlock(form.body);
  KeepFrame(form, np, std::move(frame));
}

std::vector<Slot> Interpreter::TakeFrame(const Form& form, size_t params) {
  std::vector<Slot> frame;
  auto spare = spareFrames_.find(&form);
  if (spare != spareFrames_.end() && !spare->second.empty()) {
    frame = std::move(spare->second.back());
    spare->second.pop_back();
  } else {
    frame.resize(form.frameVars.size());
  }
  for (size_t i = params; i < frame.size(); ++i) {
    if (!frame[i].value.p) frame[i] = MakeSlot(*form.frameVars[i]);
  }
  return frame;
}

void Interpreter::KeepFrame(const Form& form, size_t params, std::vector<Slot> frame) {
  // A form called once per record would otherwise make all its locals
  // anew each time. A local is kept, back at its start value, only when
  // nothing outside the frame still refers to it; the others are made anew
  // on the next call.
  constexpr size_t kSparePerForm = 4;
  std::vector<std::vector<Slot>>& spare = spareFrames_[&form];
  if (spare.size() >= kSparePerForm || frame.size() != form.frameVars.size()) return;
  for (size_t i = 0; i < frame.size(); ++i) {
    const Var& v = *form.frameVars[i];
    if (i < params || v.fieldSymbol || !v.type) frame[i] = Slot{};
  }
  auto alone = [](const Ref& r, const TypePtr& type) {
    return r.p && r.owner.get() == r.p && r.owner.use_count() == 1 && r.p->type == type;
  };
  for (size_t i = params; i < frame.size(); ++i) {
    const Var& v = *form.frameVars[i];
    Slot& s = frame[i];
    if (!s.value.p) continue;
    bool header = v.hasHeader && v.type->kind == Kind::Table && v.type->line;
    if (!alone(s.value, v.type) || header != (s.header.p != nullptr) || (header && !alone(s.header, v.type->line))) {
      s = Slot{};
      continue;
    }
    if (v.start) *s.value.p = *v.start;
    else s.value.p->Restart();
    if (header) s.header.p->Restart();
  }
  spare.push_back(std::move(frame));
}

void Interpreter::SwitchStatics(const Form* owner) {
  lastStatics_ = &statics_[owner];
  lastStaticsOwner_ = owner;
}

void Interpreter::FailOutsideForm(const Var& v) {
  ThrowRuntime("INTERNAL", "local " + v.name + " used outside its form");
}

void Interpreter::FailUnassigned(const Var& v) {
  ThrowRuntime("GETWA_NOT_ASSIGNED", "field symbol " + v.name + " is not assigned");
}

void Interpreter::FailNoStorage(const Var& v) { ThrowRuntime("INTERNAL", v.name + " has no storage"); }

void Interpreter::FailStructure(const Var& v) {
  ThrowRuntime("STRUCTURE_MISMATCH", v.name + " does not have the structure its declaration promised");
}

Ref Interpreter::Resolve(const DataRef& r) {
  const Ref& base = BaseOf(r);
  return Ref{base.owner, ResolvePtr(r)};
}

Value* Interpreter::ResolveTable(const DataRef& r) {
  DataRef copy;
  copy.var = r.var;
  copy.wantTable = true;
  copy.line = r.line;
  Ref t = Resolve(r.wantTable ? r : copy);
  if (t.p->kind() != Kind::Table) ThrowRuntime("ITAB_ILLEGAL_REFERENCE", r.var->name + " is not an internal table");
  if (!t.p->type->line) ThrowRuntime("ITAB_ILLEGAL_REFERENCE", r.var->name + " has no line type");
  return t.p;
}

void Interpreter::SubfieldBounds(const DataRef& r, const Value& base, size_t& off, size_t& len) {
  Kind k = base.kind();
  if (!(IsCharLike(k) || k == Kind::X || k == Kind::XString || (k == Kind::Struct && IsFlatCharLike(base.Ty())))) {
    ThrowRuntime("OFFSET_NOT_ALLOWED", "offset/length is not possible for a " + KindName(base.Ty()));
  }
  long long total = k == Kind::Struct ? CharViewLength(base.Ty()) : static_cast<long long>(base.Text().size());
  long long o = r.offset ? EvalInt(*r.offset) : 0;
  if (o < 0 || o > total || (!r.length && o >= total && total > 0)) {
    ThrowRuntime("DATA_OFFSET_TOO_LARGE", "offset " + std::to_string(o) + " is outside the field of length " +
                                              std::to_string(total));
  }
  long long l = r.length ? EvalInt(*r.length) : total - o;
  if (l < 0 || o + l > total || (r.length && l == 0 && IsFixedText(k))) {
    ThrowRuntime("DATA_OFFSET_LENGTH_TOO_LARGE", "offset " + std::to_string(o) + " and length " +
                                                     std::to_string(l) + " exceed the field of length " +
                                                     std::to_string(total));
  }
  off = static_cast<size_t>(o);
  len = static_cast<size_t>(l);
}

Value Interpreter::Read(const DataRef& r) {
  Ref ref{nullptr, ResolvePtr(r)};
  if (!r.hasOffset) return *ref.p;
  size_t off = 0, len = 0;
  SubfieldBounds(r, *ref.p, off, len);
  Kind k = ref.p->kind();
  std::string text = k == Kind::Struct ? CharView(*ref.p) : ref.p->Text();
  std::string part = text.substr(off, len);
  if (k == Kind::String || k == Kind::XString) {
    Value v(MakeElementary(k));
    v.MutableText() = part;
    return v;
  }
  Kind sub = k == Kind::D || k == Kind::T ? Kind::N : (k == Kind::Struct ? Kind::C : k);
  Value v(MakeElementary(sub, static_cast<int>(std::max<size_t>(len, 1))));
  v.MutableText() = part.empty() ? v.Text() : part;
  return v;
}

void Interpreter::Write(const DataRef& r, const Value& v) {
  Ref ref{nullptr, ResolvePtr(r)};
  if (!r.hasOffset) {
    Move(v, *ref.p);
    // A whole table copied (t2[] = t1[]) takes as much again as its source.
    NoteGrowth(ref.p->kind() == Kind::Table ? ref.p->Footprint() : ref.p->Text().size());
    return;
  }
  size_t off = 0, len = 0;
  SubfieldBounds(r, *ref.p, off, len);
  Kind k = ref.p->kind();
  Kind sub = k == Kind::D || k == Kind::T ? Kind::N : (k == Kind::Struct ? Kind::C : k);
  if (k == Kind::String || k == Kind::XString) sub = k == Kind::String ? Kind::C : Kind::X;
  if (len == 0) return;
  Value part(MakeElementary(sub, static_cast<int>(len)));
  Move(v, part);
  if (k == Kind::Struct) {
    std::string text = CharView(*ref.p);
    text.replace(off, len, part.Text());
    SetCharView(*ref.p, text);
  } else {
    ref.p->MutableText().replace(off, len, part.Text());
  }
}

void Interpreter::WriteText(const DataRef& r, const std::string& text, bool* truncated) {
  // String statements place characters as they are: no conversion, the
  // field keeps its length (left-justified, blank-padded).
  if (text.size() > 64u * 1024 * 1024) ThrowRuntime("STRING_SIZE_TOO_LARGE", "a text grew beyond 64 MB");
  Ref ref{nullptr, ResolvePtr(r)};
  Value& t = *ref.p;
  Kind k = t.kind();
  bool charStruct = k == Kind::Struct && IsFlatCharLike(t.Ty());
  if (!IsCharLike(k) && !charStruct && k != Kind::X && k != Kind::XString) {
    ThrowRuntime("OBJECTS_NOT_CHARLIKE", "a " + KindName(t.Ty()) + " cannot take a text");
  }
  size_t off = 0, len = 0;
  if (r.hasOffset) {
    SubfieldBounds(r, t, off, len);
  } else {
    off = 0;
    len = k == Kind::String || k == Kind::XString ? text.size()
          : charStruct                          ? static_cast<size_t>(CharViewLength(t.Ty()))
                                                : t.Text().size();
  }
  if (truncated) *truncated = text.size() > len;
  if (!r.hasOffset && !charStruct && k != Kind::String && k != Kind::XString) {
    // The whole field: its characters in place, padded.
    t.MutableText().assign(text, 0, std::min(len, text.size()));
    t.MutableText().resize(len, k == Kind::X ? '\0' : ' ');
    return;
  }
  std::string part = text.substr(0, len);
  part.resize(len, k == Kind::X ? '\0' : ' ');
  if (charStruct) {
    std::string whole = CharView(t);
    whole.replace(off, len, part);
    SetCharView(t, whole);
  } else if (!r.hasOffset && (k == Kind::String || k == Kind::XString)) {
    t.MutableText() = part;
    NoteGrowth(t.Text().size());
  } else {
    t.MutableText().replace(off, len, part);
  }
}

bool Interpreter::StoreInteger(Value& t, long long v) {
  switch (t.kind()) {
    case Kind::I:
      if (v < -2147483648LL || v > 2147483647LL) return false;
      t.integer = v;
      return true;
    case Kind::Int1:
      if (v < 0 || v > 255) return false;
      t.integer = v;
      return true;
    case Kind::Int2:
      if (v < -32768 || v > 32767) return false;
      t.integer = v;
      return true;
    case Kind::N: {
      // The digits of the magnitude, right-justified with zeros; the
      // leftmost ones are lost when the field is too short.
      char digits[24];
      unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      int n = 0;
      do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
      } while (m);
      std::string& text = t.MutableText();
      size_t len = text.size();
      for (size_t i = 0; i < len; ++i) {
        size_t fromRight = len - 1 - i;
        text[i] = fromRight < static_cast<size_t>(n) ? digits[fromRight] : '0';
      }
      return true;
    }
    default: return false;
  }
}

void Interpreter::WriteInteger(const DataRef& r, long long v) {
  if (!r.hasOffset && StoreInteger(*ResolvePtr(r), v)) return;
  Write(r, IntegerValue(v));
}

// ---- statements

Interpreter::Flow Interpreter::ExecBlock(const Block& block) {
  for (const auto& s : block) {
    Flow f = Exec(*s);
    if (f != Flow::Normal) return f;
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::Exec(const Stmt& s) {
  Step();
  try {
    return ExecStmt(s);
  } catch (RuntimeError& e) {
    if (e.line == 0) e.line = s.line;
    throw;
  } catch (RaisedException& e) {
    if (e.line == 0) e.line = s.line;
    throw;
  } catch (const SystemFailure& f) {
    throw RuntimeError{"SYSTEM_FAILURE", f.message, s.line};
  }
}

Interpreter::Flow Interpreter::ExecStmt(const Stmt& st) {
  switch (st.kind) {
    case StmtKind::Assign: {
      const auto& s = static_cast<const AssignStmt&>(st);
      if (IsArithmetic(*s.value)) {
        Ref target{nullptr, ResolvePtr(s.target)};
        long long quick = 0;
        if (!s.target.hasOffset && TryInteger(*s.value, quick) && StoreInteger(*target.p, quick)) {
          return Flow::Normal;
        }
        CalcKind k = std::max(KindOf(*s.value), IsElementary(target.p->kind()) ? OperandCalcKind(target.p->Ty())
                                                                               : CalcKind::I);
        Value result = NumberValue(EvalNumber(*s.value, k));
        try {
          Write(s.target, result);
        } catch (RuntimeError& e) {
          // A packed result too large for a numeric target is an overflow of
          // the calculation, not of a conversion.
          if (k == CalcKind::P && e.code == "CONVT_OVERFLOW" && IsNumericKind(target.p->kind())) e.code = "BCD_OVERFLOW";
          throw;
        }
      } else {
        TempValue tmp;
        const Value& v = Operand(*s.value, tmp);
        if (&v == ResolvePtr(s.target) && !s.target.hasOffset) return Flow::Normal;
        Write(s.target, v);
      }
      return Flow::Normal;
    }
    case StmtKind::Clear: {
      const auto& s = static_cast<const ClearStmt&>(st);
      Ref r{nullptr, ResolvePtr(s.target)};
      if (s.target.hasOffset) {
        Value blank(MakeElementary(Kind::C));
        Write(s.target, blank);
      } else {
        r.p->Clear();
      }
      return Flow::Normal;
    }
    case StmtKind::Refresh: {
      const auto& s = static_cast<const RefreshStmt&>(st);
      ResolveTable(s.table)->rows.clear();
      return Flow::Normal;
    }
    case StmtKind::If: {
      const auto& s = static_cast<const IfStmt&>(st);
      for (const auto& [cond, body] : s.branches) {
        if (Test(*cond)) return ExecBlock(body);
      }
      return ExecBlock(s.otherwise);
    }
    case StmtKind::Do: {
      const auto& s = static_cast<const DoStmt&>(st);
      // DO n TIMES with n of 0 or less runs the body no time at all; only a
      // DO without TIMES runs until EXIT.
      bool endless = !s.times;
      long long times = endless ? 0 : EvalInt(*s.times);
      long long saved = GetSyIndex();
      for (long long i = 1; endless || i <= times; ++i) {
        Step();
        SetSy("INDEX", i);
        Flow f = ExecBlock(s.body);
        if (f == Flow::Exit) break;
      }
      SetSy("INDEX", saved);
      return Flow::Normal;
    }
    case StmtKind::While: {
      const auto& s = static_cast<const WhileStmt&>(st);
      long long saved = GetSyIndex();
      for (long long i = 1;; ++i) {
        Step();
        SetSy("INDEX", i);
        if (!Test(*s.cond)) break;
        Flow f = ExecBlock(s.body);
        if (f == Flow::Exit) break;
      }
      SetSy("INDEX", saved);
      return Flow::Normal;
    }
    case StmtKind::Loop: return ExecLoop(static_cast<const LoopStmt&>(st));
    case StmtKind::Exit: return Flow::Exit;
    case StmtKind::Continue: return Flow::Continue;
    case StmtKind::Check: {
      const auto& s = static_cast<const CheckStmt&>(st);
      return Test(*s.cond) ? Flow::Normal : Flow::Continue;
    }
    case StmtKind::Perform: ExecPerform(static_cast<const PerformStmt&>(st)); return Flow::Normal;
    case StmtKind::Shift: ExecShift(static_cast<const ShiftStmt&>(st)); return Flow::Normal;
    case StmtKind::Concatenate: ExecConcatenate(static_cast<const ConcatenateStmt&>(st)); return Flow::Normal;
    case StmtKind::DescribeField: {
      const auto& s = static_cast<const DescribeFieldStmt&>(st);
      Ref f{nullptr, ResolvePtr(s.field)};
      if (s.hasLength) WriteInteger(s.length, DescribeLength(f.p->Ty()));
      if (s.hasType) {
        char type = DescribeType(f.p->Ty());
        Value* target = s.type.hasOffset ? nullptr : ResolvePtr(s.type);
        if (target && target->kind() == Kind::C) {
          // One letter into a text field: left-justified.
          target->MutableText().assign(target->Text().size(), ' ');
          target->MutableText()[0] = type;
        } else {
          Write(s.type, TextLiteral(std::string(1, type)));
        }
      }
      if (s.hasDecimals) Write(s.decimals, IntegerValue(f.p->Ty().decimals));
      return Flow::Normal;
    }
    case StmtKind::DescribeTable: {
      const auto& s = static_cast<const DescribeTableStmt&>(st);
      Value* t = ResolveTable(s.table);
      long long n = static_cast<long long>(t->rows.size());
      SetSy("TFILL", n);
      if (s.hasLines) Write(s.lines, IntegerValue(n));
      return Flow::Normal;
    }
    case StmtKind::Append: ExecAppend(static_cast<const AppendStmt&>(st)); return Flow::Normal;
    case StmtKind::Insert: ExecInsert(static_cast<const InsertStmt&>(st)); return Flow::Normal;
    case StmtKind::AssignFs: ExecAssignFs(static_cast<const AssignFsStmt&>(st)); return Flow::Normal;
    case StmtKind::Raise: {
      const auto& s = static_cast<const RaiseStmt&>(st);
      throw RaisedException{s.name, s.line};
    }
    case StmtKind::Condense: {
      const auto& s = static_cast<const CondenseStmt&>(st);
      std::string text = Read(s.target).Text(), out;
      bool blank = false;
      for (char c : text) {
        if (c == ' ') {
          blank = true;
          continue;
        }
        if (blank && !out.empty() && !s.noGaps) out.push_back(' ');
        blank = false;
        out.push_back(c);
      }
      WriteText(s.target, out);
      return Flow::Normal;
    }
    case StmtKind::Translate: {
      const auto& s = static_cast<const TranslateStmt&>(st);
      std::string text = Read(s.target).Text();
      for (char& c : text) {
        c = s.toUpper ? Latin1Upper(c) : Latin1Lower(c);
      }
      WriteText(s.target, text);
      return Flow::Normal;
    }
    case StmtKind::Select: return ExecSelect(static_cast<const SelectStmt&>(st));
    case StmtKind::CallFunction: ExecCallFunction(static_cast<const CallFunctionStmt&>(st)); return Flow::Normal;
    case StmtKind::AuthorityCheck: ExecAuthorityCheck(static_cast<const AuthorityCheckStmt&>(st)); return Flow::Normal;
    case StmtKind::CallKernel: ExecCallKernel(static_cast<const CallKernelStmt&>(st)); return Flow::Normal;
    case StmtKind::Import: ExecImport(static_cast<const ImportStmt&>(st)); return Flow::Normal;
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecLoop(const LoopStmt& s) {
  Value* table = ResolveTable(s.table);
  long long from = s.from ? EvalInt(*s.from) : 1;
  long long to = s.to ? EvalInt(*s.to) : -1;
  if (from < 1) from = 1;
  int tabix = SyField("TABIX");
  long long saved = sy_->fields[static_cast<size_t>(tabix)].integer;
  bool any = false;
  // A line kept as bytes is read into this work copy; a live line (or,
  // with ASSIGNING, the line made live) is used itself and kept alive for
  // the pass even when the body drops it from the table.
  TempValue copy;
  for (size_t i = static_cast<size_t>(from - 1); i < table->rows.size(); ++i) {
    if (to >= 0 && static_cast<long long>(i) >= to) break;
    Step();
    TableRows::LineId id = table->rows.Id(i);
    std::shared_ptr<Value> keep = s.assigning ? table->rows.Pin(i) : table->rows.Live(i);
    const Value* row = keep.get();
    bool readInto = false;
    if (!row && s.hasInto && !s.where && !s.into.hasOffset) {
      // A line kept as bytes goes straight into a work area of its own
      // type (the header line), without a work copy in between.
      Value* target = ResolvePtr(s.into);
      if (target->type == table->type->line) {
        table->rows.Read(i, *target);
        row = target;
        readInto = true;
      }
    }
    if (!row) {
      if (!copy) copy.emplace(table->type->line);
      table->rows.Read(i, *copy);
      row = &*copy;
    }
    if (s.where) {
      const Value* outer = whereRow_;
      whereRow_ = row;
      bool pass = false;
      try {
        pass = Test(*s.where);
      } catch (...) {
        whereRow_ = outer;
        throw;
      }
      whereRow_ = outer;
      if (!pass) continue;
    }
    any = true;
    sy_->fields[static_cast<size_t>(tabix)].integer = static_cast<long long>(i) + 1;
    if (s.assigning) {
      SlotOf(*s.assigning).value = Ref{keep, keep.get()};
    } else if (s.hasInto && !readInto) {
      Write(s.into, *row);
    }
    Flow f = ExecBlock(s.body);
    if (f == Flow::Exit) break;
    table = ResolveTable(s.table);  // the body may have replaced the table
    // Lines inserted or deleted before the current one move it: the loop
    // goes on after the current line where it now is, or, when the line
    // itself is gone, with the line that took its place.
    if (i >= table->rows.size() || table->rows.Id(i) != id) {
      size_t at = 0, n = table->rows.size();
      while (at < n && table->rows.Id(at) != id) ++at;
      if (at < n) {
        i = at;
      } else if (i == 0) {
        i = static_cast<size_t>(-1);  // the loop's ++i makes it 0
      } else {
        --i;
      }
    }
  }
  sy_->fields[static_cast<size_t>(tabix)].integer = saved;
  SetSubrc(any ? 0 : 4);
  return Flow::Normal;
}

void Interpreter::ExecPerform(const PerformStmt& s) {
  const Form& f = *s.target;
  std::vector<Slot> params;
  params.reserve(s.tables.size() + s.usings.size() + s.changings.size());
  for (size_t i = 0; i < s.tables.size(); ++i) {
    const DataRef& a = s.tables[i];
    Value* table = ResolveTable(a);
    Slot& actual = SlotOf(*a.var);
    Slot p;
    Ref tref = Resolve(a);
    p.value = Ref{tref.owner, table};
    const Var& formal = *f.tables[i].var;
    if (formal.type && formal.type->line && !SameShape(*formal.type->line, *table->type->line)) {
      ThrowRuntime("PERFORM_TABLES_NOT_COMPATIBLE", "the table " + a.var->name + " does not have the line type of " +
                                                        f.name + "'s parameter " + formal.name);
    }
    if (actual.header.p && a.path.empty()) {
      p.header = actual.header;
    } else {
      auto h = std::make_shared<Value>(table->type->line);
      p.header = Ref{h, h.get()};
    }
    params.push_back(std::move(p));
  }
  auto bind = [&](const ExprPtr& e, const Param& formal) {
    Slot p;
    const Var& fv = *formal.var;
    if (e->kind == ExprKind::Ref && !e->ref.hasOffset && !formal.byValue) {
      p.value = Resolve(e->ref);
      const Slot& actual = SlotOf(*e->ref.var);
      if (e->ref.wantTable && actual.header.p) p.header = actual.header;
      // A parameter typed as a table takes the body of a table with header
      // line, not its header line.
      bool tableFormal = fv.genericKind == Kind::Table || (fv.type && fv.type->kind == Kind::Table);
      if (tableFormal && actual.header.p && e->ref.path.empty()) p.value = actual.value;
    } else {
      TempValue tmp;
      const Value& v = Operand(*e, tmp);
      auto copy = std::make_shared<Value>(fv.type && !SameShape(*fv.type, v.Ty()) ? Value(fv.type) : v);
      if (fv.type && !SameShape(*fv.type, v.Ty())) Move(v, *copy);
      NoteGrowth(copy->kind() == Kind::Table ? copy->Footprint() : copy->Text().size());
      p.value = Ref{copy, copy.get()};
    }
    if (fv.genericKind && *fv.genericKind != p.value.p->kind()) {
      ThrowRuntime("PERFORM_PARAMETER_TYPE_CONFLICT", "the actual parameter for " + fv.name + " of " + f.name +
                                                          " is not " +
                                                          (*fv.genericKind == Kind::Table
                                                               ? std::string("an internal table")
                                                               : std::string("of type ") + static_cast<char>(*fv.genericKind)));
    }
    if (fv.type && !SameShape(*fv.type, p.value.p->Ty())) {
      ThrowRuntime("PERFORM_PARAMETER_TYPE_CONFLICT", "the actual parameter for " + fv.name + " of " + f.name +
                                                          " does not have its type");
    }
    params.push_back(std::move(p));
  };
  for (size_t i = 0; i < s.usings.size(); ++i) bind(s.usings[i], f.usings[i]);
  for (size_t i = 0; i < s.changings.size(); ++i) bind(s.changings[i], f.changings[i]);
  Call(f, std::move(params));
}

void Interpreter::ExecShift(const ShiftStmt& s) {
  if (s.deleting && s.leading && !s.target.hasOffset) {
    // A fixed-length text field shifted in place: no copies of it.
    Value& field = *ResolvePtr(s.target);
    if (field.kind() == Kind::C || field.kind() == Kind::N || field.kind() == Kind::D || field.kind() == Kind::T) {
      std::string mask = EvalText(*s.deleting);
      if (mask.empty()) mask = " ";
      // Only the content is looked at and moved: what lies behind it is
      // blank already, and stays so.
      const size_t end = field.TrimmedSize();
      std::string& text = field.MutableText();
      size_t k = 0;
      if (mask.size() == 1) {
        k = LeadingRun(std::string_view(text).substr(0, end), mask[0]);
      } else {
        while (k < end && mask.find(text[k]) != std::string::npos) ++k;
      }
      size_t kept = end - k;
      if (k > 0) {
        if (kept) std::memmove(&text[0], &text[k], kept);
        std::memset(&text[kept], ' ', end - kept);
      }
      field.NoteBlankFrom(kept);
      return;
    }
  }
  Value cur = Read(s.target);
  bool fixed = cur.kind() != Kind::String;
  std::string text = cur.kind() == Kind::Struct ? CharView(cur) : cur.Text();
  size_t n = text.size();
  char fill = cur.kind() == Kind::X ? '\0' : ' ';
  if (s.deleting) {
    std::string mask = EvalText(*s.deleting);
    if (mask.empty()) mask = " ";
    if (s.leading) {
      size_t k = 0;
      while (k < n && mask.find(text[k]) != std::string::npos) ++k;
      text = text.substr(k) + (fixed ? std::string(k, fill) : std::string());
    } else {
      size_t k = n;
      while (k > 0 && mask.find(text[k - 1]) != std::string::npos) --k;
      text = (fixed ? std::string(n - k, fill) : std::string()) + text.substr(0, k);
    }
    WriteText(s.target, text);
    return;
  }
  long long places = 1;
  if (s.places) places = EvalInt(*s.places);
  if (s.upTo) {
    std::string needle = EvalText(*s.upTo);
    size_t at = text.find(needle);
    if (at == std::string::npos) {
      SetSubrc(4);
      return;
    }
    places = s.right ? static_cast<long long>(n - (at + needle.size())) : static_cast<long long>(at);
  }
  SetSubrc(0);
  if (places <= 0) return;
  size_t k = static_cast<size_t>(std::min<long long>(places, static_cast<long long>(n)));
  if (s.circular) {
    if (n == 0) return;
    k %= n;
    if (s.right) std::rotate(text.begin(), text.end() - static_cast<long>(k), text.end());
    else std::rotate(text.begin(), text.begin() + static_cast<long>(k), text.end());
  } else if (s.right) {
    text = std::string(k, fill) + text.substr(0, n - k);
  } else {
    text = text.substr(k) + (fixed ? std::string(k, fill) : std::string());
  }
  if (cur.kind() == Kind::X) {
    Ref r = Resolve(s.target);
    if (!s.target.hasOffset) {
      r.p->MutableText() = text;
      return;
    }
  }
  WriteText(s.target, text);
}

bool Interpreter::ConcatenateInPlace(const ConcatenateStmt& s) {
  // CONCATENATE f a b ... INTO f, f a text field: the other parts go
  // straight after f's content, so f is neither scanned nor copied again.
  // Taken only when no other part is f itself (all are read first).
  constexpr size_t kMaxParts = 8;
  if (s.separator || s.respectingBlanks || s.target.hasOffset || s.parts.size() < 2 || s.parts.size() > kMaxParts) {
    return false;
  }
  const Expr& head = *s.parts[0];
  if (head.kind != ExprKind::Ref || head.ref.hasOffset || head.ref.var != s.target.var ||
      head.ref.path != s.target.path || head.ref.wantTable != s.target.wantTable) {
    return false;
  }
  Value& target = *ResolvePtr(s.target);
  if (target.kind() != Kind::C || &target != ResolvePtr(head.ref)) return false;
  TempValue tmp[kMaxParts];
  std::string_view views[kMaxParts];
  const size_t start = target.TrimmedSize();
  size_t total = start;
  for (size_t i = 1; i < s.parts.size(); ++i) {
    const Value& v = Operand(*s.parts[i], tmp[i]);
    Kind k = v.kind();
    if (&v == &target || !IsCharLike(k)) return false;
    views[i] = std::string_view(v.Text()).substr(0, k == Kind::String ? v.Text().size() : v.TrimmedSize());
    total += views[i].size();
  }
  if (total > 64u * 1024 * 1024) ThrowRuntime("STRING_SIZE_TOO_LARGE", "a text grew beyond 64 MB");
  std::string& text = target.MutableText();
  size_t len = text.size();
  size_t at = start;
  for (size_t i = 1; i < s.parts.size() && at < len; ++i) {
    size_t n = std::min(views[i].size(), len - at);
    if (n) std::memcpy(&text[at], views[i].data(), n);
    at += n;
  }
  // What lies behind the new content was behind the old one: blank.
  target.NoteBlankFrom(at);
  SetSubrc(total > len ? 4 : 0);
  return true;
}

void Interpreter::ExecConcatenate(const ConcatenateStmt& s) {
  if (ConcatenateInPlace(s)) return;
  // Each part is appended as it stands, without its trailing blanks unless
  // RESPECTING BLANKS: no copy of a part is made first.
  auto append = [&](std::string& out, const Expr& e, bool trim) {
    TempValue tmp;
    const Value& v = Operand(e, tmp);
    Kind k = v.kind();
    if (k == Kind::Struct && IsFlatCharLike(v.Ty())) {
      std::string t = CharView(v);
      out.append(t, 0, trim ? TrimmedLength(t) : t.size());
    } else if (IsCharLike(k)) {
      out.append(v.Text(), 0, trim && k != Kind::String ? v.TrimmedSize() : v.Text().size());
    } else {
      ThrowRuntime("OBJECTS_NOT_CHARLIKE", "CONCATENATE needs character-like operands, not a " + KindName(v.Ty()));
    }
  };
  std::string sep;
  if (s.separator) append(sep, *s.separator, false);
  std::string out;
  for (size_t i = 0; i < s.parts.size(); ++i) {
    if (i > 0) out += sep;
    append(out, *s.parts[i], !s.respectingBlanks);
    if (out.size() > 64u * 1024 * 1024) ThrowRuntime("STRING_SIZE_TOO_LARGE", "a text grew beyond 64 MB");
  }
  bool truncated = false;
  WriteText(s.target, out, &truncated);
  SetSubrc(truncated ? 4 : 0);
}

void Interpreter::ExecAssignFs(const AssignFsStmt& s) {
  Slot& fs = SlotOf(*s.fieldSymbol);
  if (!s.component) {
    if (s.source.hasOffset) ThrowRuntime("ASSIGN_OFFSET_NOT_SUPPORTED", "ASSIGN with offset/length is not supported");
    fs.value = Resolve(s.source);
    SetSubrc(0);
    return;
  }
  // The source's slot stays where it is while the component is worked out:
  // its share of the storage is taken only by the field symbol, and only
  // when the field symbol does not hold one already (a DO loop over the
  // components of one structure).
  const Ref& base = BaseOf(s.source);
  const Ref st{nullptr, ResolvePtr(s.source)};
  auto point = [&](Value* p) {
    if (fs.value.owner != base.owner) fs.value.owner = base.owner;
    fs.value.p = p;
  };
  TempValue tmp;
  const Value& comp = Operand(*s.componentExpr, tmp);
  long long index = -1;
  if (comp.kind() == Kind::C || comp.kind() == Kind::String) {
    std::string name = RightTrimmed(comp.Text());
    size_t b = name.find_first_not_of(' ');
    name = b == std::string::npos ? std::string() : name.substr(b);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int i = st.p->kind() == Kind::Struct ? FindComponent(st.p->Ty(), name) : -1;
    index = i >= 0 ? i + 1 : -1;
  } else if (IsIntegerKind(comp.kind())) {
    index = comp.integer;
  } else {
    Value iv(MakeElementary(Kind::I));
    Move(comp, iv);
    index = iv.integer;
  }
  // Component 0 is the structure itself.
  if (st.p->kind() == Kind::Struct && index == 0) {
    point(st.p);
    SetSubrc(0);
    return;
  }
  if (st.p->kind() != Kind::Struct || index < 1 || static_cast<size_t>(index) > st.p->fields.size()) {
    SetSubrc(4);
    return;
  }
  point(&st.p->fields[static_cast<size_t>(index - 1)]);
  SetSubrc(0);
}

void Interpreter::LineToAdd(const Value& table, const DataRef& ref, const Expr* source, bool initial,
                            TempValue& row) {
  Slot* slot = nullptr;
  if (!source && !initial) {
    slot = &SlotOf(*ref.var);
    if (!slot->header.p) ThrowRuntime("ITAB_NO_HEADER_LINE", ref.var->name + " has no header line");
  }
  row.emplace(table.type->line);
  if (source) {
    TempValue tmp;
    Move(Operand(*source, tmp), *row);
  } else if (slot) {
    Move(*slot->header.p, *row);
  }
}

void Interpreter::ExecAppend(const AppendStmt& s) {
  Value* table = ResolveTable(s.table);
  TempValue row;
  LineToAdd(*table, s.table, s.source.get(), s.initialLine, row);
  table->rows.Append(*row);
  CheckTableSize(*table);
  SetSy("TABIX", static_cast<long long>(table->rows.size()));
}

void Interpreter::ExecInsert(const InsertStmt& s) {
  Value* table = ResolveTable(s.table);
  TempValue row;
  LineToAdd(*table, s.table, s.source.get(), false, row);
  long long idx = s.index ? EvalInt(*s.index) : static_cast<long long>(table->rows.size()) + 1;
  if (idx <= 0) ThrowRuntime("TABLE_INVALID_INDEX", "INSERT with index " + std::to_string(idx));
  if (idx > static_cast<long long>(table->rows.size()) + 1) {
    SetSubrc(4);
    return;
  }
  table->rows.Insert(static_cast<size_t>(idx - 1), *row);
  CheckTableSize(*table);
  SetSy("TABIX", idx);
  SetSubrc(0);
}

}  // namespace abap
