// The processing statements: control structures, PERFORM, the string
// statements, DESCRIBE, internal table lines and field symbols.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "abap/compare.h"
#include "abap/errors.h"
#include "abap/interpreter.h"

namespace abap {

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

namespace {

template <typename T>
const T& As(const Stmt& s) {
  return static_cast<const T&>(s);
}

}  // namespace

Interpreter::Flow Interpreter::ExecStmt(const Stmt& st) {
  switch (st.kind) {
    case StmtKind::Assign: return ExecAssign(As<AssignStmt>(st));
    case StmtKind::Clear: return ExecClear(As<ClearStmt>(st));
    case StmtKind::Refresh: return ExecRefresh(As<RefreshStmt>(st));
    case StmtKind::If: return ExecIf(As<IfStmt>(st));
    case StmtKind::Do: return ExecDo(As<DoStmt>(st));
    case StmtKind::While: return ExecWhile(As<WhileStmt>(st));
    case StmtKind::Loop: return ExecLoop(As<LoopStmt>(st));
    case StmtKind::Exit: return Flow::Exit;
    case StmtKind::Continue: return Flow::Continue;
    case StmtKind::Check: return ExecCheck(As<CheckStmt>(st));
    case StmtKind::Perform: return ExecPerform(As<PerformStmt>(st));
    case StmtKind::Shift: return ExecShift(As<ShiftStmt>(st));
    case StmtKind::Concatenate: return ExecConcatenate(As<ConcatenateStmt>(st));
    case StmtKind::DescribeField: return ExecDescribeField(As<DescribeFieldStmt>(st));
    case StmtKind::DescribeTable: return ExecDescribeTable(As<DescribeTableStmt>(st));
    case StmtKind::Append: return ExecAppend(As<AppendStmt>(st));
    case StmtKind::Insert: return ExecInsert(As<InsertStmt>(st));
    case StmtKind::AssignFs: return ExecAssignFs(As<AssignFsStmt>(st));
    case StmtKind::Raise: return ExecRaise(As<RaiseStmt>(st));
    case StmtKind::Condense: return ExecCondense(As<CondenseStmt>(st));
    case StmtKind::Translate: return ExecTranslate(As<TranslateStmt>(st));
    case StmtKind::Select: return ExecSelect(As<SelectStmt>(st));
    case StmtKind::CallFunction: return ExecCallFunction(As<CallFunctionStmt>(st));
    case StmtKind::AuthorityCheck: return ExecAuthorityCheck(As<AuthorityCheckStmt>(st));
    case StmtKind::CallKernel: return ExecCallKernel(As<CallKernelStmt>(st));
    case StmtKind::Import: return ExecImport(As<ImportStmt>(st));
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecAssign(const AssignStmt& s) {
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

Interpreter::Flow Interpreter::ExecClear(const ClearStmt& s) {
  Ref r{nullptr, ResolvePtr(s.target)};
  if (s.target.hasOffset) {
    Value blank(MakeElementary(Kind::C));
    Write(s.target, blank);
  } else {
    r.p->Clear();
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecRefresh(const RefreshStmt& s) {
  ResolveTable(s.table)->rows.clear();
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecIf(const IfStmt& s) {
  for (const auto& [cond, body] : s.branches) {
    if (Test(*cond)) return ExecBlock(body);
  }
  return ExecBlock(s.otherwise);
}

Interpreter::Flow Interpreter::ExecDo(const DoStmt& s) {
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

Interpreter::Flow Interpreter::ExecWhile(const WhileStmt& s) {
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

Interpreter::Flow Interpreter::ExecCheck(const CheckStmt& s) { return Test(*s.cond) ? Flow::Normal : Flow::Continue; }

Interpreter::Flow Interpreter::ExecDescribeField(const DescribeFieldStmt& s) {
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

Interpreter::Flow Interpreter::ExecDescribeTable(const DescribeTableStmt& s) {
  Value* t = ResolveTable(s.table);
  long long n = static_cast<long long>(t->rows.size());
  SetSy("TFILL", n);
  if (s.hasLines) Write(s.lines, IntegerValue(n));
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecRaise(const RaiseStmt& s) { throw RaisedException{s.name, s.line}; }

Interpreter::Flow Interpreter::ExecCondense(const CondenseStmt& s) {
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

Interpreter::Flow Interpreter::ExecTranslate(const TranslateStmt& s) {
  std::string text = Read(s.target).Text();
  for (char& c : text) {
    c = s.toUpper ? Latin1Upper(c) : Latin1Lower(c);
  }
  WriteText(s.target, text);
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

Interpreter::Flow Interpreter::ExecPerform(const PerformStmt& s) {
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
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecShift(const ShiftStmt& s) {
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
      return Flow::Normal;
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
    return Flow::Normal;
  }
  long long places = 1;
  if (s.places) places = EvalInt(*s.places);
  if (s.upTo) {
    std::string needle = EvalText(*s.upTo);
    size_t at = text.find(needle);
    if (at == std::string::npos) {
      SetSubrc(4);
      return Flow::Normal;
    }
    places = s.right ? static_cast<long long>(n - (at + needle.size())) : static_cast<long long>(at);
  }
  SetSubrc(0);
  if (places <= 0) return Flow::Normal;
  size_t k = static_cast<size_t>(std::min<long long>(places, static_cast<long long>(n)));
  if (s.circular) {
    if (n == 0) return Flow::Normal;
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
      return Flow::Normal;
    }
  }
  WriteText(s.target, text);
  return Flow::Normal;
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

Interpreter::Flow Interpreter::ExecConcatenate(const ConcatenateStmt& s) {
  if (ConcatenateInPlace(s)) return Flow::Normal;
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
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecAssignFs(const AssignFsStmt& s) {
  Slot& fs = SlotOf(*s.fieldSymbol);
  if (!s.component) {
    if (s.source.hasOffset) ThrowRuntime("ASSIGN_OFFSET_NOT_SUPPORTED", "ASSIGN with offset/length is not supported");
    fs.value = Resolve(s.source);
    SetSubrc(0);
    return Flow::Normal;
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
    return Flow::Normal;
  }
  if (st.p->kind() != Kind::Struct || index < 1 || static_cast<size_t>(index) > st.p->fields.size()) {
    SetSubrc(4);
    return Flow::Normal;
  }
  point(&st.p->fields[static_cast<size_t>(index - 1)]);
  SetSubrc(0);
  return Flow::Normal;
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

Interpreter::Flow Interpreter::ExecAppend(const AppendStmt& s) {
  Value* table = ResolveTable(s.table);
  TempValue row;
  LineToAdd(*table, s.table, s.source.get(), s.initialLine, row);
  table->rows.Append(*row);
  CheckTableSize(*table);
  SetSy("TABIX", static_cast<long long>(table->rows.size()));
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecInsert(const InsertStmt& s) {
  Value* table = ResolveTable(s.table);
  TempValue row;
  LineToAdd(*table, s.table, s.source.get(), false, row);
  long long idx = s.index ? EvalInt(*s.index) : static_cast<long long>(table->rows.size()) + 1;
  if (idx <= 0) ThrowRuntime("TABLE_INVALID_INDEX", "INSERT with index " + std::to_string(idx));
  if (idx > static_cast<long long>(table->rows.size()) + 1) {
    SetSubrc(4);
    return Flow::Normal;
  }
  table->rows.Insert(static_cast<size_t>(idx - 1), *row);
  CheckTableSize(*table);
  SetSy("TABIX", idx);
  SetSubrc(0);
  return Flow::Normal;
}

}  // namespace abap
