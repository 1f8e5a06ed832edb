// The database statements at run time: host variables are read into
// SqlValues, the system is called through SystemServices, and rows land in
// work areas, fields and internal tables with ABAP's conversions.
#include <algorithm>

#include "abap/errors.h"
#include "abap/interpreter.h"

namespace abap {
namespace {

// Fills a line (structure or field) from one result row. By name when the
// row's columns are named like the structure's components, else by
// position.
void RowInto(const std::vector<DictField>& cols, const std::vector<SqlValue>& row, Value& target, bool byName) {
  size_t n = std::min(cols.size(), row.size());
  if (target.kind() != Kind::Struct) {
    if (n == 0) return;
    if (n > 1) ThrowRuntime("DBIF_RSQL_INVALID_RSQL", "the INTO field is too small for the selected columns");
    FromSqlValue(row[0], target);
    return;
  }
  if (byName) {
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      int idx = FindComponent(target.Ty(), UpperCase(cols[i].name));
      if (idx < 0) continue;
      any = true;
      FromSqlValue(row[i], target.fields[static_cast<size_t>(idx)]);
    }
    if (any) return;
  }
  if (n > target.fields.size()) {
    ThrowRuntime("DBIF_RSQL_INVALID_RSQL", "the INTO structure has fewer components than the selected columns");
  }
  for (size_t i = 0; i < n; ++i) FromSqlValue(row[i], target.fields[i]);
}

DictField FieldOfLine(const std::string& name, const Type& t) { return DictFieldFromType(name, t); }

// The elementary fields of a data object, depth first.
void Leaves(Value& v, std::vector<Value*>& out) {
  if (v.kind() != Kind::Struct) {
    out.push_back(&v);
    return;
  }
  for (Value& f : v.fields) Leaves(f, out);
}

// Fills work areas from the rows of one SELECT * by position; the layout
// is worked out on the first row of each work area type.
class AllColumnsInto {
 public:
  explicit AllColumnsInto(std::string table) : table_(std::move(table)) {}
  void Fill(const std::vector<DictField>& cols, const std::vector<SqlValue>& row, Value& target);

 private:
  enum class Mode { ByField, AsText };
  void Plan(const std::vector<DictField>& cols, Value& target);

  std::string table_;
  const Type* plannedFor_ = nullptr;
  Mode mode_ = Mode::ByField;
  std::vector<TypePtr> columnTypes_;
  std::vector<Value*> leaves_;
};

// SELECT * INTO a work area: the row's bytes land in the work area from its
// start, whatever its components are called. The stand-in does that where
// it can without a byte image of the row: where the work area's fields have
// the columns' types one by one, or where both are all characters.
void AllColumnsInto::Fill(const std::vector<DictField>& cols, const std::vector<SqlValue>& row, Value& target) {
  if (plannedFor_ != target.type.get()) Plan(cols, target);
  size_t n = std::min(cols.size(), row.size());
  if (mode_ == Mode::ByField) {
    leaves_.clear();
    Leaves(target, leaves_);
    for (size_t i = 0; i < n; ++i) FromSqlValue(row[i], *leaves_[i]);
    return;
  }
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    Value column(columnTypes_[i]);
    FromSqlValue(row[i], column);
    text += column.Text();
  }
  std::string rest = CharView(target);
  SetCharView(target, text + (rest.size() > text.size() ? rest.substr(text.size()) : std::string()));
}

void AllColumnsInto::Plan(const std::vector<DictField>& cols, Value& target) {
  columnTypes_.clear();
  size_t rowLength = 0;
  bool allChars = true;
  for (const DictField& c : cols) {
    columnTypes_.push_back(TypeFromDictField(c));
    rowLength += static_cast<size_t>(DescribeLength(*columnTypes_.back()));
    allChars = allChars && IsFlatCharLike(*columnTypes_.back());
  }
  leaves_.clear();
  Leaves(target, leaves_);
  size_t mismatch = 0;
  while (mismatch < cols.size() && mismatch < leaves_.size() &&
         SameShape(*columnTypes_[mismatch], leaves_[mismatch]->Ty())) {
    ++mismatch;
  }
  plannedFor_ = target.type.get();
  if (mismatch == cols.size()) {
    mode_ = Mode::ByField;
    return;
  }
  if (allChars && IsFlatCharLike(target.Ty())) {
    if (static_cast<size_t>(CharViewLength(target.Ty())) < rowLength) {
      ThrowRuntime("SAPSQL_WA_TOO_SMALL", "the work area is shorter than a row of " + table_);
    }
    mode_ = Mode::AsText;
    return;
  }
  if (static_cast<size_t>(DescribeLength(target.Ty())) < rowLength) {
    ThrowRuntime("SAPSQL_WA_TOO_SMALL", "the work area is shorter than a row of " + table_);
  }
  std::string what = mismatch < leaves_.size() ? "its field " + std::to_string(mismatch + 1) + " is a " +
                                                    KindName(leaves_[mismatch]->Ty()) + " of length " +
                                                    std::to_string(leaves_[mismatch]->Ty().length)
                                              : "it has no field there";
  ThrowRuntime("DBIF_RSQL_INVALID_RSQL", "the stand-in cannot lay a row of " + table_ + " into this work area: column " +
                                             cols[mismatch].name + " is a " + KindName(*columnTypes_[mismatch]) +
                                             " of length " + std::to_string(columnTypes_[mismatch]->length) +
                                             ", " + what);
}

}  // namespace

SqlValue ToSqlValue(const Value& v) {
  switch (v.kind()) {
    case Kind::C: case Kind::N: case Kind::D: case Kind::T: return SqlValue::OfText(RightTrimmed(v.Text()));
    case Kind::String: return SqlValue::OfText(v.Text());
    case Kind::I: case Kind::Int1: case Kind::Int2: return SqlValue::OfInteger(v.integer);
    case Kind::P: return SqlValue::OfDecimal(v.packed.ToString());
    case Kind::F: return SqlValue::OfReal(v.real);
    case Kind::X: case Kind::XString: return SqlValue::OfRaw(Hex(v.Text()));
    case Kind::Struct:
      if (IsFlatCharLike(v.Ty())) return SqlValue::OfText(RightTrimmed(CharView(v)));
      break;
    default: break;
  }
  ThrowRuntime("DBIF_RSQL_INVALID_RSQL", "a " + KindName(v.Ty()) + " cannot be passed to the database");
}

void FromSqlValue(const SqlValue& s, Value& target) {
  switch (s.kind) {
    case SqlValue::Kind::Null: target.Clear(); return;
    case SqlValue::Kind::Text:
      if (target.kind() == Kind::C) {
        // A string moved to a text field: left-justified, cut or padded.
        target.PutLeftJustified(s.text);
        return;
      }
      Move(StringValue(s.text), target);
      return;
    case SqlValue::Kind::Integer: Move(IntegerValue(s.integer), target); return;
    case SqlValue::Kind::Real: {
      Value f(MakeElementary(Kind::F));
      f.real = s.real;
      Move(f, target);
      return;
    }
    case SqlValue::Kind::Decimal: {
      Decimal d;
      if (!Decimal::Parse(s.text, d)) ThrowRuntime("DBIF_RSQL_INVALID_RSQL", "the database returned a bad number");
      Move(PackedValue(d), target);
      return;
    }
    case SqlValue::Kind::Raw: {
      Value x(MakeElementary(Kind::XString));
      Value c = StringValue(s.text);
      Move(c, x);
      Move(x, target);
      return;
    }
  }
}

SystemServices& Interpreter::Services(const char* what) {
  if (!services_) ThrowRuntime("SYSTEM_NOT_AVAILABLE", std::string(what) + " needs the system, and none is connected");
  return *services_;
}

SqlCondition Interpreter::BuildCondition(const SqlCond& c) {
  SqlCondition out;
  switch (c.kind) {
    case SqlCond::Kind::Compare: out.kind = SqlCondition::Kind::Compare; break;
    case SqlCond::Kind::Like: out.kind = SqlCondition::Kind::Like; break;
    case SqlCond::Kind::NotLike: out.kind = SqlCondition::Kind::NotLike; break;
    case SqlCond::Kind::And: out.kind = SqlCondition::Kind::And; break;
    case SqlCond::Kind::Or: out.kind = SqlCondition::Kind::Or; break;
    case SqlCond::Kind::Not: out.kind = SqlCondition::Kind::Not; break;
  }
  out.column = c.column;
  out.op = c.op;
  if (c.value) {
    TempValue tmp;
    out.value = ToSqlValue(Operand(*c.value, tmp));
  }
  if (c.escape) {
    // Read as a field of type c and length 1: a blank is a blank.
    TempValue tmp;
    std::string text = CharView(Operand(*c.escape, tmp));
    out.escape = text.empty() ? " " : text.substr(0, 1);
  }
  for (const auto& k : c.kids) out.children.push_back(BuildCondition(*k));
  return out;
}

Interpreter::Flow Interpreter::ExecSelect(const SelectStmt& s) {
  SystemServices& sys = Services("SELECT");
  SelectQuery q;
  q.table = s.source.table;
  q.single = s.single;
  q.distinct = s.distinct;
  q.countStar = s.countStar;
  q.columns = s.columns;
  if (s.where) q.where = BuildCondition(*s.where);
  q.orderBy = s.orderBy;
  q.orderByPrimaryKey = s.orderByPrimaryKey;
  if (s.upTo) {
    long long n = EvalInt(*s.upTo);
    q.upTo = n > 0 ? n : 0;
  }
  std::unique_ptr<SqlCursor> cursor = sys.Select(session_, q);
  if (!cursor) ThrowRuntime("DBIF_RSQL_SQL_ERROR", "the database gave no result for " + q.table);
  std::vector<SqlValue> row;
  bool allColumns = s.columns.empty() && !s.countStar;
  AllColumnsInto allInto(q.table);
  auto targetOf = [&](size_t i) { return Resolve(s.targets[i]); };
  auto fill = [&](const std::vector<SqlValue>& r) {
    const std::vector<DictField>& cols = cursor->Columns();
    if (s.targets.size() > 1) {
      for (size_t i = 0; i < s.targets.size() && i < r.size(); ++i) {
        Ref t = targetOf(i);
        FromSqlValue(r[i], *t.p);
      }
      return;
    }
    if (s.targets.empty()) return;
    Ref t = targetOf(0);
    if (allColumns) allInto.Fill(cols, r, *t.p);
    else RowInto(cols, r, *t.p, false);
  };
  if (s.countStar && s.columns.empty()) {
    long long count = 0;
    if (cursor->Next(row) && !row.empty()) {
      if (row[0].kind == SqlValue::Kind::Integer) count = row[0].integer;
      else if (row[0].kind == SqlValue::Kind::Text || row[0].kind == SqlValue::Kind::Decimal) count = std::atoll(row[0].text.c_str());
    }
    if (!s.targets.empty()) Write(s.targets[0], IntegerValue(count));
    SetSy("DBCNT", count);
    SetSubrc(count > 0 ? 0 : 4);
    return Flow::Normal;
  }
  if (s.into == SelectStmt::Into::Table || s.into == SelectStmt::Into::AppendingTable) {
    Value* table = ResolveTable(s.targets[0]);
    TableRows rows;
    if (s.into == SelectStmt::Into::AppendingTable) rows = table->rows;
    long long n = 0;
    const Value initial(table->type->line);
    Value line(table->type->line);
    while (cursor->Next(row)) {
      Step();
      line = initial;
      if (allColumns) allInto.Fill(cursor->Columns(), row, line);
      else RowInto(cursor->Columns(), row, line, false);
      rows.Append(line);
      ++n;
      if (static_cast<long long>(rows.Footprint()) > limits_.maxTableBytes) {
        ThrowRuntime("TSV_TNEW_PAGE_ALLOC_FAILED", "the result of the SELECT on " + q.table + " is too large");
      }
    }
    table->rows = std::move(rows);
    SetSy("DBCNT", n);
    SetSubrc(n > 0 ? 0 : 4);
    return Flow::Normal;
  }
  if (!s.loop) {
    bool found = cursor->Next(row);
    if (found) fill(row);
    SetSy("DBCNT", found ? 1 : 0);
    SetSubrc(found ? 0 : 4);
    return Flow::Normal;
  }
  long long n = 0;
  while (cursor->Next(row)) {
    Step();
    ++n;
    fill(row);
    SetSy("DBCNT", n);
    Flow f = ExecBlock(s.body);
    if (f == Flow::Exit) break;
  }
  SetSy("DBCNT", n);
  SetSubrc(n > 0 ? 0 : 4);
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecCallFunction(const CallFunctionStmt& s) {
  SystemServices& sys = Services("CALL FUNCTION");
  FunctionCall call;
  call.name = s.name;
  for (const auto& [name, expr] : s.exporting) {
    TempValue tmp;
    call.exporting.emplace_back(name, ToSqlValue(Operand(*expr, tmp)));
  }
  for (const auto& [name, ref] : s.changing) {
    call.exporting.emplace_back(name, ToSqlValue(*Resolve(ref).p));
  }
  for (const auto& [name, ref] : s.tables) {
    Value* t = ResolveTable(ref);
    FunctionCall::TableParameter tp;
    tp.name = name;
    const Type& line = *t->type->line;
    if (line.kind == Kind::Struct) {
      for (const Component& c : line.components) tp.fields.push_back(FieldOfLine(c.name, *c.type));
    } else {
      tp.fields.push_back(FieldOfLine("TABLE_LINE", line));
    }
    Value r(t->type->line);
    for (size_t i = 0; i < t->rows.size(); ++i) {
      t->rows.Read(i, r);
      std::vector<SqlValue> vals;
      if (r.kind() == Kind::Struct) {
        for (const Value& f : r.fields) {
          vals.push_back(IsElementary(f.kind()) || IsFlatCharLike(f.Ty()) ? ToSqlValue(f) : SqlValue{});
        }
      } else {
        vals.push_back(ToSqlValue(r));
      }
      tp.rows.push_back(std::move(vals));
    }
    call.tables.push_back(std::move(tp));
  }
  FunctionResult result = sys.CallFunction(session_, call);
  std::string exc = UpperCase(result.exception);
  if (!exc.empty()) {
    for (const auto& [name, value] : s.exceptions) {
      if (name == exc) {
        SetSubrc(value);
        return Flow::Normal;
      }
    }
    for (const auto& [name, value] : s.exceptions) {
      if (name == "OTHERS") {
        SetSubrc(value);
        return Flow::Normal;
      }
    }
    ThrowRuntime("RAISE_EXCEPTION", "function module " + s.name + " raised the exception " + exc +
                                        ", which the call does not handle");
  }
  auto importInto = [&](const std::string& name, const DataRef& ref) {
    for (const auto& [rname, value] : result.importing) {
      if (UpperCase(rname) == name) {
        Ref t = Resolve(ref);
        if (t.p->kind() == Kind::Struct && !IsFlatCharLike(t.p->Ty())) {
          ThrowRuntime("CALL_FUNCTION_CONFLICT_TYPE", "parameter " + name + " cannot take a structure");
        }
        FromSqlValue(value, *t.p);
        return;
      }
    }
  };
  for (const auto& [name, ref] : s.importing) importInto(name, ref);
  for (const auto& [name, ref] : s.changing) importInto(name, ref);
  for (const auto& [name, ref] : s.tables) {
    for (const FunctionCall::TableParameter& tp : result.tables) {
      if (UpperCase(tp.name) != name) continue;
      Value* t = ResolveTable(ref);
      TableRows rows;
      for (const auto& r : tp.rows) {
        Value line(t->type->line);
        RowInto(tp.fields, r, line, true);
        rows.Append(line);
      }
      t->rows = std::move(rows);
      CheckTableSize(*t);
    }
  }
  SetSubrc(0);
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecAuthorityCheck(const AuthorityCheckStmt& s) {
  SystemServices& sys = Services("AUTHORITY-CHECK");
  std::string object = RightTrimmed(EvalText(*s.object));
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [id, value] : s.fields) {
    if (!value) continue;
    fields.emplace_back(UpperCase(RightTrimmed(EvalText(*id))), RightTrimmed(EvalText(*value)));
  }
  SetSubrc(sys.AuthorityCheck(session_, UpperCase(object), fields));
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecCallKernel(const CallKernelStmt& s) {
  if (s.name != "C_DD_READ_FIELD") {
    ThrowRuntime("CALL_C_FUNCTION_NOT_FOUND", "the kernel function " + s.name + " does not exist");
  }
  SystemServices& sys = Services("CALL 'C_DD_READ_FIELD'");
  std::string table, field, language = session_.language;
  for (const auto& [id, expr] : s.ids) {
    std::string v = RightTrimmed(EvalText(*expr));
    if (id == "TABNAME") table = UpperCase(v);
    else if (id == "FIELDNAME") field = UpperCase(v);
    else if (id == "LANGUAGE") language = v;
  }
  Value& dfies = *SlotOf(*s.dfies).value.p;
  std::optional<SystemServices::FieldText> ft = sys.ReadField(table, field, language);
  dfies.Clear();
  if (!ft) {
    SetSubrc(4);
    return Flow::Normal;
  }
  auto set = [&](const char* name, const Value& v) {
    int i = FindComponent(dfies.Ty(), name);
    if (i >= 0) Move(v, dfies.fields[static_cast<size_t>(i)]);
  };
  set("TABNAME", StringValue(table));
  set("FIELDNAME", StringValue(ft->field.name));
  set("FIELDTEXT", StringValue(ft->fieldtext));
  set("INTTYPE", StringValue(std::string(1, ft->field.inttype)));
  set("INTLEN", IntegerValue(ft->field.intlen));
  set("LENG", IntegerValue(ft->field.leng));
  set("DECIMALS", IntegerValue(ft->field.decimals));
  set("DATATYPE", StringValue(ft->field.datatype));
  set("ROLLNAME", StringValue(ft->field.rollname));
  set("KEYFLAG", StringValue(ft->field.keyflag ? "X" : ""));
  set("LANGU", StringValue(language));
  SetSubrc(0);
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecImport(const ImportStmt& s) {
  SystemServices& sys = Services("IMPORT ... FROM DATABASE");
  std::string key = RightTrimmed(EvalText(*s.id));
  // No cluster under the key: 4, and nothing changes. A cluster without a
  // piece leaves that piece's target as it is.
  if (!sys.ClusterExists(session_, s.dbtab, s.area, key)) {
    SetSubrc(4);
    return Flow::Normal;
  }
  for (const auto& [piece, ref] : s.pieces) {
    std::optional<ClusterPiece> p = sys.ImportPiece(session_, s.dbtab, s.area, key, piece);
    if (!p) continue;
    bool table = ref.var->IsTable() && ref.path.empty() && !ref.hasOffset;
    if (table) {
      DataRef tr;
      tr.var = ref.var;
      tr.wantTable = true;
      tr.line = ref.line;
      Value* t = ResolveTable(tr);
      TableRows rows;
      for (const auto& r : p->rows) {
        Value line(t->type->line);
        RowInto(p->fields, r, line, true);
        rows.Append(line);
      }
      t->rows = std::move(rows);
      CheckTableSize(*t);
    } else {
      Ref t = Resolve(ref);
      t.p->Clear();
      if (!p->rows.empty()) RowInto(p->fields, p->rows.front(), *t.p, true);
    }
  }
  SetSubrc(0);
  return Flow::Normal;
}

}  // namespace abap
