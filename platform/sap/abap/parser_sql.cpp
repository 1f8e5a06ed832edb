// The database statements: Open SQL SELECT, CALL FUNCTION, the kernel call
// C_DD_READ_FIELD, AUTHORITY-CHECK and IMPORT ... FROM DATABASE. Tables and
// columns are checked against the dictionary when the system is there.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "abap/errors.h"
#include "abap/parser.h"

namespace abap {
namespace {

constexpr int kMaxSqlNesting = 100;

bool IsDigitWord(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// LCHR and LRAW columns: read only together with the length field before
// them, never compared or sorted on.
bool IsLongColumn(const DictField& f) { return f.datatype == "LCHR" || f.datatype == "LRAW"; }

// LIKE matches texts: a real system allows it only on columns of the
// character-like dictionary types, and refuses it on any other column as a
// syntax error.
bool IsLikeColumn(const DictField& f) {
  static const char* const kCharacterLike[] = {"CHAR", "NUMC", "CLNT", "LANG", "DATS",
                                               "TIMS", "ACCP", "CUKY", "UNIT", "SSTRING"};
  return std::any_of(std::begin(kCharacterLike), std::end(kCharacterLike),
                     [&](const char* type) { return f.datatype == type; });
}

bool IsClauseWord(const std::string& w) {
  return w == "FROM" || w == "INTO" || w == "APPENDING" || w == "WHERE" || w == "UP" || w == "ORDER" ||
         w == "GROUP" || w == "HAVING" || w == "CLIENT" || w == "BYPASSING";
}

}  // namespace

std::string Parser::ParseSqlColumn(const SqlSource& source) {
  const Token& t = Next();
  if (t.kind != TokKind::Word) Error("a column name is expected, not \"" + t.text + "\"");
  std::string col = t.text;
  size_t tilde = col.find('~');
  if (tilde != std::string::npos) col = col.substr(tilde + 1);
  if (source.known) {
    auto f = std::find_if(source.structure.fields.begin(), source.structure.fields.end(),
                          [&](const DictField& d) { return d.name == col; });
    if (f == source.structure.fields.end()) Error("column " + col + " is not a field of " + source.table);
    if (IsLongColumn(*f)) Error("the " + f->datatype + " column " + col + " cannot be used in a WHERE condition");
  }
  return col;
}

// sqlvalue -> literal | number | [@]hostvariable
ExprPtr Parser::ParseSqlValue() {
  const Token* t = Peek();
  if (t && t->kind == TokKind::Word && t->text.size() > 1 && t->text[0] == '@') {
    Token copy = *t;
    copy.text = t->text.substr(1);
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Ref;
    e->line = copy.line;
    e->ref = RefFromWord(copy, false);
    return e;
  }
  ExprPtr e = ParseOperand();
  if (e->kind == ExprKind::Ref && e->ref.type && !IsElementary(e->ref.type->kind) &&
      !(e->ref.type->kind == Kind::Struct && IsFlatCharLike(*e->ref.type))) {
    Error(e->ref.var->name + " cannot be compared with a column");
  }
  return e;
}

// escape -> literal | [@]hostvariable, flat and character-like of length 1:
// the escape character of the LIKE before it.
ExprPtr Parser::ParseSqlEscape() {
  ExprPtr e = ParseSqlValue();
  const Type* type = e->kind == ExprKind::Literal ? &e->literal->Ty()
                     : e->kind == ExprKind::Ref && e->ref.type ? e->ref.type.get()
                                                               : nullptr;
  if (!type || !IsFlatCharLike(*type) || CharViewLength(*type) != 1) {
    Error("the escape character of ESCAPE must be a character-like field or literal of length 1");
  }
  return e;
}

// sqlcond -> sqland { OR sqland }
SqlCondPtr Parser::ParseSqlCond(const SqlSource& source) {
  if (++nesting_ > kMaxSqlNesting) Error("WHERE condition nested too deeply");
  SqlCondPtr left = ParseSqlAnd(source);
  if (PeekWord("OR")) {
    auto c = std::make_unique<SqlCond>();
    c->kind = SqlCond::Kind::Or;
    c->kids.push_back(std::move(left));
    while (AcceptWord("OR")) c->kids.push_back(ParseSqlAnd(source));
    left = std::move(c);
  }
  --nesting_;
  return left;
}

// sqland -> sqlnot { AND sqlnot }
SqlCondPtr Parser::ParseSqlAnd(const SqlSource& source) {
  SqlCondPtr left = ParseSqlNot(source);
  if (!PeekWord("AND")) return left;
  auto c = std::make_unique<SqlCond>();
  c->kind = SqlCond::Kind::And;
  c->kids.push_back(std::move(left));
  while (AcceptWord("AND")) c->kids.push_back(ParseSqlNot(source));
  return c;
}

// sqlnot -> NOT sqlnot | ( sqlcond ) | predicate
SqlCondPtr Parser::ParseSqlNot(const SqlSource& source) {
  if (AcceptWord("NOT")) {
    if (++nesting_ > kMaxSqlNesting) Error("WHERE condition nested too deeply");
    auto c = std::make_unique<SqlCond>();
    c->kind = SqlCond::Kind::Not;
    c->kids.push_back(ParseSqlNot(source));
    --nesting_;
    return c;
  }
  if (Peek() && Peek()->kind == TokKind::LParen) {
    Next();
    SqlCondPtr inner = ParseSqlCond(source);
    const Token& close = Next();
    if (close.kind != TokKind::RParen) Error("\")\" expected in the WHERE condition");
    return inner;
  }
  return ParseSqlPredicate(source);
}

// predicate -> col op value | col [NOT] LIKE value | col [NOT] BETWEEN v AND v | col [NOT] IN ( v, ... )
SqlCondPtr Parser::ParseSqlPredicate(const SqlSource& source) {
  std::string col = ParseSqlColumn(source);
  bool negate = AcceptWord("NOT");
  auto leaf = [&](SqlCond::Kind kind, const std::string& op, ExprPtr value) {
    auto c = std::make_unique<SqlCond>();
    c->kind = kind;
    c->column = col;
    c->op = op;
    c->value = std::move(value);
    return c;
  };
  auto negated = [&](SqlCondPtr c) {
    if (!negate) return c;
    auto n = std::make_unique<SqlCond>();
    n->kind = SqlCond::Kind::Not;
    n->kids.push_back(std::move(c));
    return n;
  };
  if (AcceptWord("LIKE")) {
    if (source.known) {
      const DictField& f = *std::find_if(source.structure.fields.begin(), source.structure.fields.end(),
                                         [&](const DictField& d) { return d.name == col; });
      if (!IsLikeColumn(f)) {
        Error("LIKE is not possible on the " + f.datatype + " column " + col +
              ": only on columns of the types CHAR, NUMC, CLNT, LANG, DATS, TIMS, ACCP, CUKY, UNIT and SSTRING");
      }
    }
    SqlCondPtr c = leaf(negate ? SqlCond::Kind::NotLike : SqlCond::Kind::Like, "LIKE", ParseSqlValue());
    if (AcceptWord("ESCAPE")) c->escape = ParseSqlEscape();
    return c;
  }
  if (AcceptWord("BETWEEN")) {
    auto c = std::make_unique<SqlCond>();
    c->kind = SqlCond::Kind::And;
    c->kids.push_back(leaf(SqlCond::Kind::Compare, ">=", ParseSqlValue()));
    ExpectWord("AND");
    c->kids.push_back(leaf(SqlCond::Kind::Compare, "<=", ParseSqlValue()));
    return negated(std::move(c));
  }
  if (AcceptWord("IN")) {
    const Token& open = Next();
    if (open.kind != TokKind::LParen) Error("IN needs a list of values in parentheses");
    auto c = std::make_unique<SqlCond>();
    c->kind = SqlCond::Kind::Or;
    for (;;) {
      c->kids.push_back(leaf(SqlCond::Kind::Compare, "=", ParseSqlValue()));
      const Token& sep = Next();
      if (sep.kind == TokKind::RParen) break;
      if (sep.kind != TokKind::Comma) Error("\",\" or \")\" expected in the IN list");
    }
    if (c->kids.size() == 1) return negated(std::move(c->kids.front()));
    return negated(std::move(c));
  }
  if (negate) Error("LIKE, BETWEEN or IN expected after NOT");
  if (PeekWord("IS")) Error("IS NULL is not supported");
  const Token* op = Peek();
  if (!IsComparisonOperator(op)) Error(op ? "a comparison operator is expected, not \"" + op->text + "\"" : "the WHERE condition is incomplete");
  Next();
  const std::string o = CanonicalComparison(op->text);
  if (o != "=" && o != "<>" && o != "<" && o != ">" && o != "<=" && o != ">=") {
    Error("the operator " + o + " is not possible in Open SQL");
  }
  return leaf(SqlCond::Kind::Compare, o, ParseSqlValue());
}

// select -> SELECT [SINGLE] [DISTINCT] (* | COUNT(*) | col {col}) {FROM tab | INTO target
//           | APPENDING TABLE itab | UP TO n ROWS | WHERE cond | ORDER BY (PRIMARY KEY | col {col})} .
//           [block ENDSELECT .]
void Parser::ParseSelect(Block& out) {
  int line = sent_->line;
  auto stmt = std::make_unique<SelectStmt>(line);
  SelectStmt& s = *stmt;
  pos_ = 1;
  if (AcceptWord("SINGLE")) s.single = true;
  if (AcceptWord("DISTINCT")) s.distinct = true;
  // The select list is read before FROM names the table; columns are
  // checked once the table is known.
  std::vector<Token> listTokens;
  if (AcceptWord("*")) {
  } else if (PeekWord("COUNT") && Peek(1) && Peek(1)->kind == TokKind::LParen) {
    pos_ += 2;
    ExpectWord("*");
    const Token& close = Next();
    if (close.kind != TokKind::RParen) Error("\")\" expected after COUNT(*");
    s.countStar = true;
  } else {
    while (Peek() && Peek()->kind == TokKind::Word && !IsClauseWord(Peek()->text)) listTokens.push_back(Next());
    if (listTokens.empty()) Error("a select list is expected after SELECT");
  }
  bool hasFrom = false, hasInto = false;
  size_t wherePos = 0;
  bool hasWhere = false;
  std::vector<Token> orderTokens;
  while (!AtEnd()) {
    if (AcceptWord("FROM")) {
      if (hasFrom) Error("FROM twice");
      hasFrom = true;
      s.source.table = ExpectName("table name");
      if (AcceptWord("AS")) ExpectName("alias");
      if (services_) {
        std::optional<DictStructure> st;
        try {
          st = services_->LookupStructure(s.source.table);
        } catch (const SystemFailure& f) {
          Error("the dictionary failed: " + f.message);
        }
        if (!st || st->tabclass == "INTTAB" || st->tabclass == "APPEND") {
          Error(s.source.table + " is not defined in the ABAP Dictionary as a table or view");
        }
        s.source.structure = *st;
        s.source.known = true;
      }
    } else if (AcceptWord("INTO") || PeekWord("APPENDING")) {
      bool appending = PeekWord("APPENDING");
      if (appending) Next();
      if (hasInto) Error("INTO twice");
      hasInto = true;
      if (AcceptWord("CORRESPONDING")) Error("INTO CORRESPONDING FIELDS is not supported");
      if (AcceptWord("TABLE")) {
        s.into = appending ? SelectStmt::Into::AppendingTable : SelectStmt::Into::Table;
        s.targets.push_back(ParseTableRef());
      } else if (appending) {
        Error("TABLE expected after APPENDING");
      } else if (Peek() && Peek()->kind == TokKind::LParen) {
        Next();
        s.into = SelectStmt::Into::Fields;
        for (;;) {
          s.targets.push_back(ParseWritableRef());
          const Token& sep = Next();
          if (sep.kind == TokKind::RParen) break;
          if (sep.kind != TokKind::Comma) Error("\",\" or \")\" expected in the INTO list");
        }
      } else {
        s.into = SelectStmt::Into::Fields;
        s.targets.push_back(ParseWritableRef());
      }
    } else if (AcceptWord("UP")) {
      ExpectWord("TO");
      s.upTo = ParseOperand();
      ExpectWord("ROWS");
    } else if (AcceptWord("WHERE")) {
      if (hasWhere) Error("WHERE twice");
      hasWhere = true;
      wherePos = pos_;
      // skip to the next clause; parsed once FROM is known
      int depth = 0;
      while (!AtEnd()) {
        const Token* t = Peek();
        if (t->kind == TokKind::LParen) ++depth;
        if (t->kind == TokKind::RParen) --depth;
        if (depth == 0 && t->kind == TokKind::Word && (t->text == "ORDER" || t->text == "INTO" ||
                                                       t->text == "UP" || t->text == "GROUP" ||
                                                       t->text == "APPENDING" || t->text == "FROM")) {
          // "UP" and "FROM" are column names nowhere in the dictionary we serve
          break;
        }
        Next();
      }
    } else if (AcceptWord("ORDER")) {
      ExpectWord("BY");
      if (AcceptWord("PRIMARY")) {
        ExpectWord("KEY");
        s.orderByPrimaryKey = true;
      } else {
        while (Peek() && Peek()->kind == TokKind::Word && !IsClauseWord(Peek()->text)) {
          const Token& t = Next();
          if (t.text == "ASCENDING") continue;
          if (t.text == "DESCENDING") Error("DESCENDING is not supported");
          orderTokens.push_back(t);
        }
        if (orderTokens.empty()) Error("ORDER BY needs columns");
      }
    } else {
      Error("unexpected \"" + Peek()->text + "\" in SELECT");
    }
  }
  if (!hasFrom) Error("FROM is missing in SELECT");
  size_t end = pos_;
  auto columnsOf = [&](const std::vector<Token>& toks, std::vector<std::string>& cols, bool selectList) {
    const std::vector<DictField>& fields = s.source.structure.fields;
    for (const Token& t : toks) {
      std::string col = t.text;
      size_t tilde = col.find('~');
      if (tilde != std::string::npos) col = col.substr(tilde + 1);
      if (s.source.known) {
        auto f = std::find_if(fields.begin(), fields.end(), [&](const DictField& d) { return d.name == col; });
        if (f == fields.end()) throw CompileError{t.line, "column " + col + " is not a field of " + s.source.table};
        if (IsLongColumn(*f)) {
          if (!selectList) throw CompileError{t.line, "the " + f->datatype + " column " + col + " cannot be sorted on"};
          // The length field is the table's field before the long one; it
          // must come right before it in the list.
          if (f == fields.begin() || cols.empty() || cols.back() != std::prev(f)->name) {
            std::string lengthField = f == fields.begin() ? std::string("its length field") : std::prev(f)->name;
            throw CompileError{t.line, "the " + f->datatype + " column " + col + " must be read right after " +
                                           lengthField};
          }
        }
      }
      cols.push_back(col);
    }
  };
  columnsOf(listTokens, s.columns, true);
  columnsOf(orderTokens, s.orderBy, false);
  if (hasWhere) {
    pos_ = wherePos;
    s.where = ParseSqlCond(s.source);
    const Token* t = Peek();
    if (pos_ < end && !(t && t->kind == TokKind::Word && IsClauseWord(t->text))) {
      Error("unexpected \"" + t->text + "\" in the WHERE condition");
    }
    pos_ = end;
  }
  if (!hasInto) {
    if (s.countStar) {
      s.into = SelectStmt::Into::Fields;
    } else {
      const Var* wa = FindVar(s.source.table);
      if (!wa || wa->storage != Storage::Global || !wa->type || wa->type->kind != Kind::Struct) {
        throw CompileError{line, "SELECT from " + s.source.table + " needs INTO or a TABLES work area " + s.source.table};
      }
      DataRef r;
      r.var = wa;
      r.type = wa->type;
      r.line = line;
      s.targets.push_back(std::move(r));
      s.into = SelectStmt::Into::WorkArea;
    }
  }
  if (s.into == SelectStmt::Into::Fields && s.targets.size() > 1) {
    size_t ncols = s.countStar ? 1 : s.columns.size();
    if (s.columns.empty() && !s.countStar) Error("INTO ( ... ) needs a list of columns");
    if (ncols != s.targets.size()) {
      throw CompileError{line, "the INTO list has " + std::to_string(s.targets.size()) + " fields for " +
                                   std::to_string(ncols) + " columns"};
    }
  }
  bool table = s.into == SelectStmt::Into::Table || s.into == SelectStmt::Into::AppendingTable;
  if (table && s.single) throw CompileError{line, "SELECT SINGLE cannot read INTO TABLE"};
  s.loop = !s.single && !table && !(s.countStar && s.columns.empty());
  out.push_back(std::move(stmt));
  if (s.loop) {
    ++loopDepth_;
    ParseBlockUntil(s.body, {"ENDSELECT"}, "SELECT", line);
    --loopDepth_;
    pos_ = 1;
    ExpectEnd();
  }
}

// call -> CALL FUNCTION 'name' {EXPORTING p = v | IMPORTING p = f | TABLES p = itab
//         | CHANGING p = f | EXCEPTIONS e [= n]} . | CALL 'kernel' {ID 'name' FIELD f} .
void Parser::ParseCall(Block& out) {
  pos_ = 1;
  int line = sent_->line;
  if (Peek() && Peek()->kind == TokKind::Text) {
    auto& s = *new CallKernelStmt(line);
    out.emplace_back(&s);
    s.name = Next().text;
    while (!AtEnd()) {
      ExpectWord("ID");
      const Token& id = Next();
      if (id.kind != TokKind::Text) Error("a name in quotes is expected after ID");
      ExpectWord("FIELD");
      std::string idName;
      for (char c : id.text) idName.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      s.ids.emplace_back(idName, ParseOperand());
    }
    if (s.name == "C_DD_READ_FIELD") {
      const Var* dfies = FindVar("DFIES");
      if (!dfies || dfies->storage != Storage::Global || !dfies->type || dfies->type->kind != Kind::Struct) {
        throw CompileError{line, "C_DD_READ_FIELD fills the work area DFIES: declare TABLES DFIES"};
      }
      s.dfies = dfies;
    }
    return;
  }
  ExpectWord("FUNCTION");
  auto& s = *new CallFunctionStmt(line);
  out.emplace_back(&s);
  const Token& name = Next();
  if (name.kind != TokKind::Text) Error("the function name must be a literal in quotes");
  for (char c : name.text) s.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  std::string section;
  while (!AtEnd()) {
    if (PeekWord("EXPORTING") || PeekWord("IMPORTING") || PeekWord("TABLES") || PeekWord("CHANGING") ||
        PeekWord("EXCEPTIONS")) {
      section = Next().text;
      continue;
    }
    if (section.empty()) Error("EXPORTING, IMPORTING, TABLES, CHANGING or EXCEPTIONS expected");
    std::string pname = ExpectName("parameter name");
    if (section == "EXCEPTIONS") {
      int value = 1;
      if (AcceptWord("=")) {
        const Token& n = Next();
        if (n.kind != TokKind::Word || !IsDigitWord(n.text) || n.text.size() > 9) Error("a number is expected after " + pname + " =");
        value = std::stoi(n.text);
      }
      s.exceptions.emplace_back(pname, value);
      continue;
    }
    ExpectWord("=");
    if (section == "EXPORTING") s.exporting.emplace_back(pname, ParseOperand());
    else if (section == "IMPORTING") s.importing.emplace_back(pname, ParseWritableRef());
    else if (section == "CHANGING") s.changing.emplace_back(pname, ParseWritableRef());
    else s.tables.emplace_back(pname, ParseTableRef());
  }
}

// authority -> AUTHORITY-CHECK OBJECT obj {ID name (FIELD f | DUMMY)} .
void Parser::ParseAuthorityCheck(Block& out) {
  auto& s = *new AuthorityCheckStmt(sent_->line);
  out.emplace_back(&s);
  pos_ = 1;
  ExpectWord("OBJECT");
  s.object = ParseOperand();
  while (!AtEnd()) {
    ExpectWord("ID");
    ExprPtr id = ParseOperand();
    if (AcceptWord("DUMMY")) {
      s.fields.emplace_back(std::move(id), nullptr);
    } else {
      ExpectWord("FIELD");
      s.fields.emplace_back(std::move(id), ParseOperand());
    }
  }
  if (s.fields.empty()) Error("AUTHORITY-CHECK needs at least one ID");
}

// import -> IMPORT piece [TO f | = f] {piece ...} FROM DATABASE dbtab(ar) ID key .
void Parser::ParseImport(Block& out) {
  auto& s = *new ImportStmt(sent_->line);
  out.emplace_back(&s);
  pos_ = 1;
  while (!AtEnd() && !PeekWord("FROM")) {
    const Token& piece = Next();
    if (piece.kind != TokKind::Word) Error("a piece name is expected, not \"" + piece.text + "\"");
    if (AcceptWord("TO") || AcceptWord("=")) {
      s.pieces.emplace_back(piece.text, ParseWritableRef());
    } else {
      pos_--;
      s.pieces.emplace_back(piece.text, ParseWritableRef());
    }
  }
  if (s.pieces.empty()) Error("IMPORT needs at least one piece");
  ExpectWord("FROM");
  ExpectWord("DATABASE");
  s.dbtab = ExpectName("cluster database table");
  const Token& open = Next();
  if (open.kind != TokKind::LParen || !open.glued) Error("the area in parentheses must follow the table name");
  s.area = ExpectName("area");
  const Token& close = Next();
  if (close.kind != TokKind::RParen) Error("\")\" expected after the area");
  ExpectWord("ID");
  s.id = ParseOperand();
  ExpectEnd();
}

}  // namespace abap
