// Data references, arithmetic expressions and logical conditions.
#include <cctype>

#include "abap/conversion.h"
#include "abap/errors.h"
#include "abap/parser.h"

namespace abap {
namespace {

bool IsNumberWord(const std::string& s) {
  size_t i = s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

bool IsFunctionName(const std::string& w) {
  return w == "STRLEN" || w == "LINES" || w == "ABS" || w == "SIGN" || w == "CEIL" || w == "FLOOR" ||
         w == "TRUNC" || w == "FRAC" || w == "XSTRLEN";
}

std::vector<std::string> SplitPath(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  if (!text.empty() && text[0] == '<') {
    size_t close = text.find('>');
    if (close == std::string::npos) return {text};
    parts.push_back(text.substr(0, close + 1));
    start = close + 1;
    if (start < text.size() && text[start] != '-') return {text};
    if (start < text.size()) ++start;
    else return parts;
  }
  for (;;) {
    size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return parts;
}

constexpr int kMaxExprDepth = 48;

struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  int& depth;
};

thread_local int g_exprDepth = 0;  // nesting of the expression being parsed

}  // namespace

const Var* Parser::FindVar(const std::string& name) const {
  if (auto it = localScope_.find(name); it != localScope_.end()) return it->second;
  if (auto it = globalScope_.find(name); it != globalScope_.end()) return it->second;
  return nullptr;
}

DataRef Parser::RefFromWord(const Token& word, bool wantTable) {
  std::string text = word.text;
  bool body = false;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0) {
    body = true;
    text.resize(text.size() - 2);
  }
  std::vector<std::string> parts = SplitPath(text);
  for (const std::string& p : parts) {
    if (p.empty()) throw CompileError{word.line, "\"" + word.text + "\" is not a valid name"};
  }
  const Var* v = FindVar(parts[0]);
  if (!v) throw CompileError{word.line, "field " + parts[0] + " is unknown"};
  DataRef r;
  r.var = v;
  r.line = word.line;
  TypePtr t = v->type;
  if (body || wantTable) {
    if (t && t->kind != Kind::Table) throw CompileError{word.line, parts[0] + " is not an internal table"};
    r.wantTable = true;
    if (body && parts.size() > 1) throw CompileError{word.line, "no component access after []"};
  } else if (v->hasHeader && t && t->kind == Kind::Table) {
    t = t->line;
  }
  std::string shown = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    if (r.wantTable) throw CompileError{word.line, parts[0] + " is an internal table and has no components"};
    if (!t) throw CompileError{word.line, shown + " is typed generically and has no component " + parts[i]};
    if (t->kind != Kind::Struct) throw CompileError{word.line, shown + " is not a structure; it has no component " + parts[i]};
    int idx = FindComponent(*t, parts[i]);
    if (idx < 0) throw CompileError{word.line, shown + " has no component " + parts[i]};
    r.path.push_back(idx);
    t = t->components[static_cast<size_t>(idx)].type;
    shown += "-" + parts[i];
  }
  r.type = t;
  return r;
}

// dataref -> name{-comp}[+off][(len)]
DataRef Parser::ParseDataRef(bool wantTable) {
  const Token& tok = Next();
  if (tok.kind != TokKind::Word) Error("a data object is expected, not \"" + tok.text + "\"");
  if (IsNumberWord(tok.text)) throw CompileError{tok.line, "a data object is expected, not the number " + tok.text};
  DataRef r = RefFromWord(tok, wantTable);
  auto offsetOperand = [&](const Token& t) -> ExprPtr {
    if (t.kind != TokKind::Word || !t.glued) Error("offset or length expected after \"" + tok.text + "\"");
    if (IsNumberWord(t.text) && t.text[0] != '-') return LiteralFromToken(t);
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Ref;
    e->line = t.line;
    e->ref = RefFromWord(t, false);
    if (e->ref.type && !IsElementary(e->ref.type->kind)) Error(t.text + " cannot be an offset or length");
    return e;
  };
  if (Peek() && Peek()->kind == TokKind::Plus && Peek()->glued) {
    Next();
    r.offset = offsetOperand(Next());
    r.hasOffset = true;
  }
  if (Peek() && Peek()->kind == TokKind::LParen && Peek()->glued && Peek(1) && Peek(1)->glued) {
    Next();
    const Token& lt = Next();
    if (!(lt.kind == TokKind::Word && lt.text == "*")) r.length = offsetOperand(lt);
    const Token& close = Next();
    if (close.kind != TokKind::RParen || !close.glued) Error("\")\" expected after the length");
    r.hasOffset = true;
  }
  if (r.hasOffset) {
    if (r.wantTable) Error("offset/length is not possible for an internal table");
    if (r.type) {
      Kind k = r.type->kind;
      bool flatChar = k == Kind::Struct && IsFlatCharLike(*r.type);
      if (!IsCharLike(k) && k != Kind::X && k != Kind::XString && !flatChar) {
        Error("offset/length is not possible for " + KindName(*r.type));
      }
      Kind sub = k == Kind::D || k == Kind::T ? Kind::N : (flatChar ? Kind::C : k);
      r.type = MakeElementary(sub);
    }
  }
  return r;
}

DataRef Parser::ParseTableRef() {
  DataRef r = ParseDataRef(true);
  if (r.hasOffset) Error("an internal table is expected");
  return r;
}

DataRef Parser::ParseWritableRef() {
  const Token* t = Peek();
  if (t && t->kind != TokKind::Word) Error("a data object is expected, not \"" + t->text + "\"");
  DataRef r = ParseDataRef();
  if (r.var->readOnly) throw CompileError{r.line, r.var->name + " is a constant and cannot be changed"};
  return r;
}

ExprPtr Parser::LiteralFromToken(const Token& t) {
  auto e = std::make_unique<Expr>();
  e->kind = ExprKind::Literal;
  e->line = t.line;
  if (t.kind == TokKind::Text) {
    e->literal = std::make_shared<Value>(TextLiteral(t.text));
  } else if (t.kind == TokKind::String) {
    e->literal = std::make_shared<Value>(StringValue(t.text));
  } else {
    size_t digits = t.text.size() - (t.text[0] == '-' ? 1 : 0);
    if (digits > 31) throw CompileError{t.line, "the number " + t.text + " is too large"};
    Decimal d;
    Decimal::Parse(t.text, d);
    long long v = 0;
    if (d.ToInt64(v)) {
      e->literal = std::make_shared<Value>(IntegerValue(v));
    } else {
      e->literal = std::make_shared<Value>(PackedValue(d));
    }
  }
  return e;
}

// operand -> literal | number | dataref
ExprPtr Parser::ParseOperand() {
  const Token* t = Peek();
  if (!t) Error("an operand is expected");
  if (t->kind == TokKind::Text || t->kind == TokKind::String) {
    Next();
    return LiteralFromToken(*t);
  }
  if (t->kind != TokKind::Word) Error("an operand is expected, not \"" + t->text + "\"");
  if (IsNumberWord(t->text)) {
    Next();
    return LiteralFromToken(*t);
  }
  auto e = std::make_unique<Expr>();
  e->kind = ExprKind::Ref;
  e->line = t->line;
  e->ref = ParseDataRef();
  return e;
}

// expr -> term { (+ | -) term }
ExprPtr Parser::ParseExpr() {
  DepthGuard guard(g_exprDepth);
  if (g_exprDepth > kMaxExprDepth) Error("expression nested too deeply");
  ExprPtr left = ParseTerm();
  for (;;) {
    const Token* t = Peek();
    bool plus = t && t->kind == TokKind::Plus && !t->glued;
    bool minus = t && t->kind == TokKind::Word && t->text == "-";
    if (!plus && !minus) return left;
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->line = t->line;
    e->op = plus ? "+" : "-";
    e->code = OpFromName(e->op);
    e->args.push_back(std::move(left));
    e->args.push_back(ParseTerm());
    left = std::move(e);
  }
}

// term -> factor { (* | / | DIV | MOD) factor }
ExprPtr Parser::ParseTerm() {
  ExprPtr left = ParseFactor();
  for (;;) {
    const Token* t = Peek();
    if (!t || t->kind != TokKind::Word ||
        !(t->text == "*" || t->text == "/" || t->text == "DIV" || t->text == "MOD")) {
      return left;
    }
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->line = t->line;
    e->op = t->text;
    e->code = OpFromName(e->op);
    e->args.push_back(std::move(left));
    e->args.push_back(ParseFactor());
    left = std::move(e);
  }
}

// factor -> [-] primary [** factor]
ExprPtr Parser::ParseFactor() {
  DepthGuard guard(g_exprDepth);
  if (g_exprDepth > kMaxExprDepth) Error("expression nested too deeply");
  const Token* t = Peek();
  if (t && t->kind == TokKind::Word && t->text == "-") {
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Negate;
    e->line = t->line;
    e->args.push_back(ParseFactor());
    return e;
  }
  ExprPtr base = ParsePrimary();
  if (PeekWord("**")) {
    const Token& op = Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->line = op.line;
    e->op = "**";
    e->code = Op::Power;
    e->args.push_back(std::move(base));
    e->args.push_back(ParseFactor());
    return e;
  }
  return base;
}

// primary -> ( expr ) | func( expr ) | operand
ExprPtr Parser::ParsePrimary() {
  const Token* t = Peek();
  if (!t) Error("an operand is expected at the end of the statement");
  if (t->kind == TokKind::LParen) {
    if (t->glued && pos_ > 0) Error("a blank is needed before \"(\"");
    Next();
    if (Peek() && Peek()->glued) Error("a blank is needed after \"(\"");
    ExprPtr e = ParseExpr();
    const Token& close = Next();
    if (close.kind != TokKind::RParen) Error("\")\" expected");
    if (close.glued) Error("a blank is needed before \")\"");
    return e;
  }
  if (t->kind == TokKind::Word && IsFunctionName(t->text) && Peek(1) && Peek(1)->kind == TokKind::LParen &&
      Peek(1)->glued && Peek(2) && !Peek(2)->glued && !FindVar(t->text)) {
    const Token& name = Next();
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Function;
    e->line = name.line;
    e->op = name.text;
    e->code = OpFromName(e->op);
    if (name.text == "LINES") {
      auto arg = std::make_unique<Expr>();
      arg->kind = ExprKind::Ref;
      arg->line = name.line;
      arg->ref = ParseTableRef();
      e->args.push_back(std::move(arg));
    } else {
      e->args.push_back(ParseExpr());
      const Expr& a = *e->args.back();
      const Type* at = a.kind == ExprKind::Literal ? a.literal->type.get()
                       : a.kind == ExprKind::Ref   ? a.ref.type.get()
                                                   : nullptr;
      if ((name.text == "STRLEN") && at && !IsCharLike(at->kind)) {
        Error("STRLEN needs a character-like argument, not " + KindName(*at));
      }
    }
    const Token& close = Next();
    if (close.kind != TokKind::RParen || close.glued) Error("\" )\" expected after the argument of " + name.text);
    return e;
  }
  // Structures are allowed as whole operands (assignment, comparison); the
  // interpreter refuses them in arithmetic.
  return ParseOperand();
}

bool Parser::IsComparisonOperator(const Token* t) const {
  if (!t || t->kind != TokKind::Word) return false;
  static const char* kOps[] = {"=", "<>", "<", ">", "<=", ">=", "EQ", "NE", "LT", "GT", "LE", "GE", "=<", "=>",
                               "><", "CP", "NP", "CO", "CN", "CA", "NA", "CS", "NS"};
  for (const char* op : kOps) {
    if (t->text == op) return true;
  }
  return false;
}

std::string Parser::CanonicalComparison(const std::string& op) {
  if (op == "EQ") return "=";
  if (op == "NE" || op == "><") return "<>";
  if (op == "LT") return "<";
  if (op == "GT") return ">";
  if (op == "LE" || op == "=<") return "<=";
  if (op == "GE" || op == "=>") return ">=";
  return op;
}

// cond -> andcond { OR andcond }
CondPtr Parser::ParseCond() {
  DepthGuard guard(g_exprDepth);
  if (g_exprDepth > kMaxExprDepth) Error("condition nested too deeply");
  CondPtr left = ParseAndCond();
  if (!PeekWord("OR")) return left;
  auto c = std::make_unique<Cond>();
  c->kind = CondKind::Or;
  c->line = left->line;
  c->kids.push_back(std::move(left));
  while (AcceptWord("OR")) c->kids.push_back(ParseAndCond());
  return c;
}

// andcond -> notcond { AND notcond }
CondPtr Parser::ParseAndCond() {
  CondPtr left = ParseNotCond();
  if (!PeekWord("AND")) return left;
  auto c = std::make_unique<Cond>();
  c->kind = CondKind::And;
  c->line = left->line;
  c->kids.push_back(std::move(left));
  while (AcceptWord("AND")) c->kids.push_back(ParseNotCond());
  return c;
}

// notcond -> NOT notcond | ( cond ) | predicate
CondPtr Parser::ParseNotCond() {
  DepthGuard guard(g_exprDepth);
  if (g_exprDepth > kMaxExprDepth) Error("condition nested too deeply");
  if (PeekWord("NOT")) {
    int line = Peek()->line;
    Next();
    auto c = std::make_unique<Cond>();
    c->kind = CondKind::Not;
    c->line = line;
    c->kids.push_back(ParseNotCond());
    return c;
  }
  const Token* t = Peek();
  if (t && t->kind == TokKind::LParen && !(t->glued && pos_ > 0)) {
    size_t save = pos_;
    try {
      Next();
      CondPtr inner = ParseCond();
      const Token* close = Peek();
      if (close && close->kind == TokKind::RParen) {
        Next();
        if (!IsComparisonOperator(Peek()) && !PeekWord("IS") && !PeekWord("BETWEEN")) return inner;
      }
    } catch (const CompileError&) {
    }
    pos_ = save;
  }
  return ParsePredicate();
}

// predicate -> operand op operand | operand IS [NOT] INITIAL | <fs> IS [NOT] ASSIGNED
//            | operand [NOT] BETWEEN a AND b
CondPtr Parser::ParsePredicate() {
  int line = Line();
  ExprPtr left = whereLine_ ? ParseRowComponent() : ParseExpr();
  auto wrapNot = [&](CondPtr c, bool negate) {
    if (!negate) return c;
    auto n = std::make_unique<Cond>();
    n->kind = CondKind::Not;
    n->line = line;
    n->kids.push_back(std::move(c));
    return n;
  };
  if (AcceptWord("IS")) {
    bool negate = AcceptWord("NOT");
    auto c = std::make_unique<Cond>();
    c->line = line;
    if (AcceptWord("INITIAL")) {
      c->kind = CondKind::IsInitial;
      c->args.push_back(std::move(left));
    } else if (AcceptWord("ASSIGNED")) {
      if (left->kind != ExprKind::Ref || !left->ref.var->fieldSymbol || !left->ref.path.empty()) {
        Error("IS ASSIGNED needs a field symbol");
      }
      c->kind = CondKind::IsAssigned;
      c->fieldSymbol = left->ref.var;
    } else {
      Error("INITIAL or ASSIGNED expected after IS");
    }
    return wrapNot(std::move(c), negate);
  }
  bool negate = AcceptWord("NOT");
  if (AcceptWord("BETWEEN")) {
    auto c = std::make_unique<Cond>();
    c->kind = CondKind::Between;
    c->line = line;
    c->args.push_back(std::move(left));
    c->args.push_back(ParseExpr());
    ExpectWord("AND");
    c->args.push_back(ParseExpr());
    return wrapNot(std::move(c), negate);
  }
  if (negate) Error("BETWEEN expected after NOT");
  const Token* op = Peek();
  if (!IsComparisonOperator(op)) {
    Error(op ? "a comparison operator is expected, not \"" + op->text + "\"" : "the condition is incomplete");
  }
  Next();
  const std::string o = CanonicalComparison(op->text);
  auto c = std::make_unique<Cond>();
  c->kind = CondKind::Compare;
  c->line = line;
  c->op = o;
  c->code = OpFromName(o);
  c->args.push_back(std::move(left));
  TypePtr saved = std::move(whereLine_);
  whereLine_.reset();
  c->args.push_back(ParseExpr());
  whereLine_ = std::move(saved);
  return c;
}

// rowcomponent -> comp{-comp}   (a component of the LOOP ... WHERE line)
ExprPtr Parser::ParseRowComponent() {
  const Token& t = Next();
  if (t.kind != TokKind::Word) Error("a component of the table line is expected, not \"" + t.text + "\"");
  auto e = std::make_unique<Expr>();
  e->kind = ExprKind::RowComponent;
  e->line = t.line;
  TypePtr type = whereLine_;
  std::string shown;
  for (const std::string& part : SplitPath(t.text)) {
    if (!type || type->kind != Kind::Struct) {
      if (shown.empty() && type && t.text == "TABLE_LINE") break;
      Error(t.text + " is not a component of the table line");
    }
    int idx = FindComponent(*type, part);
    if (idx < 0) Error(part + " is not a component of the table line");
    e->rowPath.push_back(idx);
    type = type->components[static_cast<size_t>(idx)].type;
    shown += part;
  }
  e->rowType = type;
  return e;
}

Op OpFromName(const std::string& name) {
  static const std::pair<const char*, Op> kNames[] = {
      {"+", Op::Add},         {"-", Op::Subtract},  {"*", Op::Multiply},   {"/", Op::Divide},
      {"DIV", Op::Div},       {"MOD", Op::Mod},     {"**", Op::Power},     {"STRLEN", Op::Strlen},
      {"XSTRLEN", Op::Xstrlen}, {"LINES", Op::Lines}, {"ABS", Op::Abs},    {"SIGN", Op::Sign},
      {"FRAC", Op::Frac},     {"CEIL", Op::Ceil},   {"FLOOR", Op::Floor},  {"TRUNC", Op::Trunc},
      {"=", Op::Eq},          {"<>", Op::Ne},       {"<", Op::Lt},         {">", Op::Gt},
      {"<=", Op::Le},         {">=", Op::Ge},       {"CP", Op::Cp},        {"NP", Op::Np},
      {"CO", Op::Co},         {"CN", Op::Cn},       {"CA", Op::Ca},        {"NA", Op::Na},
      {"CS", Op::Cs},         {"NS", Op::Ns},
  };
  for (const auto& [text, op] : kNames) {
    if (name == text) return op;
  }
  return Op::OtherFunction;
}

}  // namespace abap
