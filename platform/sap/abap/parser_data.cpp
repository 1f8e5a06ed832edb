// Declarations: DATA, STATICS, CONSTANTS, TYPES with BEGIN OF ... END OF,
// TABLES, FIELD-SYMBOLS, INCLUDE STRUCTURE and the parameters of FORM.
#include <cctype>

#include "abap/conversion.h"
#include "abap/errors.h"
#include "abap/parser.h"

namespace abap {
namespace {

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsValidName(const std::string& s, bool component) {
  if (s.empty() || s.size() > 30) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/')) return false;
  }
  return component || !IsDigits(s);
}

// A zqdtab1024 that exists without a system: one text of 1024 characters.
TypePtr BuiltinZqdtab1024() {
  auto t = std::make_shared<Type>();
  t->kind = Kind::Struct;
  Component c;
  c.name = "TEXT";
  c.type = MakeElementary(Kind::C, 1024);
  t->components.push_back(c);
  t->length = 1024;
  return t;
}

}  // namespace

Var& Parser::Declare(const std::string& name, Storage storage, TypePtr type, int line) {
  auto& scope = form_ && storage != Storage::Global ? localScope_ : globalScope_;
  if (scope.count(name)) throw CompileError{line, name + " is already declared"};
  program_.vars.emplace_back();
  Var& v = program_.vars.back();
  v.name = name;
  v.storage = storage;
  v.type = std::move(type);
  v.owner = storage == Storage::Global ? nullptr : form_;
  switch (storage) {
    case Storage::Global:
      v.slot = static_cast<int>(program_.globals.size());
      program_.globals.push_back(&v);
      break;
    case Storage::Static:
      v.slot = static_cast<int>(form_->staticVars.size());
      form_->staticVars.push_back(&v);
      break;
    case Storage::Frame:
      v.slot = frameSlots_++;
      form_->frameVars.push_back(&v);
      break;
  }
  scope[name] = &v;
  return v;
}

TypePtr Parser::DictionaryType(const std::string& name) {
  size_t dash = name.find('-');
  std::string table = dash == std::string::npos ? name : name.substr(0, dash);
  std::optional<DictStructure> s;
  if (services_) {
    try {
      s = services_->LookupStructure(table);
    } catch (const SystemFailure& f) {
      Error("the dictionary failed: " + f.message);
    }
  }
  TypePtr st;
  if (s) {
    st = TypeFromDictStructure(*s);
  } else if (table == "ZQDTAB1024") {
    st = BuiltinZqdtab1024();
  } else {
    return nullptr;
  }
  if (dash == std::string::npos) return st;
  int idx = FindComponent(*st, name.substr(dash + 1));
  if (idx < 0 || name.find('-', dash + 1) != std::string::npos) return nullptr;
  return st->components[static_cast<size_t>(idx)].type;
}

TypePtr Parser::ResolveTypeName(const std::string& name) {
  static const struct { const char* name; Kind kind; } kBuiltins[] = {
      {"C", Kind::C}, {"N", Kind::N}, {"D", Kind::D}, {"T", Kind::T}, {"I", Kind::I}, {"P", Kind::P},
      {"F", Kind::F}, {"X", Kind::X}, {"STRING", Kind::String}, {"XSTRING", Kind::XString},
  };
  for (const auto& b : kBuiltins) {
    if (name == b.name) return MakeElementary(b.kind);
  }
  if (auto it = localTypes_.find(name); it != localTypes_.end()) return it->second;
  if (auto it = globalTypes_.find(name); it != globalTypes_.end()) return it->second;
  if (TypePtr t = DictionaryType(name)) return t;
  Error("type " + name + " is unknown");
}

TypePtr Parser::ResolveLike(const std::string& word) {
  std::string head = word.substr(0, word.find('-'));
  if (const Var* v = FindVar(head)) {
    (void)v;
    Token t;
    t.kind = TokKind::Word;
    t.text = word;
    t.line = Line();
    DataRef r = RefFromWord(t, false);
    if (!r.type) Error("LIKE " + word + ": the type of " + head + " is generic");
    return r.type;
  }
  if (TypePtr t = DictionaryType(word)) return t;
  Error("field " + word + " is unknown");
}

// type-clause -> [TYPE name [LENGTH n] [DECIMALS d] | LIKE ref | TYPE [STANDARD] TABLE OF name | LIKE LINE OF itab]
TypePtr Parser::ParseTypeClause(int explicitLength, bool& generic) {
  generic = false;
  TypePtr t;
  bool builtinWithLength = false;
  if (AcceptWord("TYPE")) {
    if (AcceptWord("ANY")) {
      generic = true;
      return nullptr;
    }
    bool standard = AcceptWord("STANDARD");
    if (AcceptWord("TABLE")) {
      ExpectWord("OF");
      TypePtr line = ResolveTypeName(ExpectName("type name"));
      return MakeTable(line);
    }
    if (standard) Error("TABLE expected after STANDARD");
    std::string name = ExpectName("type name");
    t = ResolveTypeName(name);
    builtinWithLength = name == "C" || name == "N" || name == "X" || name == "P";
  } else if (AcceptWord("LIKE")) {
    if (AcceptWord("LINE")) {
      ExpectWord("OF");
      DataRef r = ParseTableRef();
      if (!r.type || !r.type->line) Error("LIKE LINE OF needs a table of known line type");
      return r.type->line;
    }
    t = ResolveLike(ExpectName("field name"));
    if (explicitLength > 0) Error("a length cannot be given with LIKE");
  } else {
    t = MakeElementary(Kind::C);
    builtinWithLength = true;
  }
  int length = explicitLength;
  if (AcceptWord("LENGTH")) {
    const Token& n = Next();
    if (n.kind != TokKind::Word || !IsDigits(n.text)) Error("a number is expected after LENGTH");
    if (length > 0) Error("the length is given twice");
    length = n.text.size() > 6 ? 1 << 30 : std::stoi(n.text);
    if (length == 0) Error("length 0 is not allowed");
  }
  int decimals = 0;
  bool hasDecimals = false;
  if (AcceptWord("DECIMALS")) {
    const Token& n = Next();
    if (n.kind != TokKind::Word || !IsDigits(n.text) || n.text.size() > 2) Error("a number is expected after DECIMALS");
    decimals = std::stoi(n.text);
    hasDecimals = true;
  }
  if (length > 0 || hasDecimals) {
    if (!builtinWithLength) Error("a length or DECIMALS can only be given for the types C, N, X and P");
    Kind k = t->kind;
    if (hasDecimals && k != Kind::P) Error("DECIMALS is only allowed for type P");
    int maxLen = k == Kind::P ? kMaxPackedLength : kMaxCharLength;
    int len = length > 0 ? length : t->length;
    if (len < 1 || len > maxLen) Error("length " + std::to_string(len) + " is not allowed for type " + static_cast<char>(k));
    if (k == Kind::P && (decimals > 14 || decimals > 2 * len - 1)) Error("too many decimals for P(" + std::to_string(len) + ")");
    t = MakeElementary(k, len, decimals);
  }
  return t;
}

std::shared_ptr<Value> Parser::ParseStartValue(const TypePtr& type) {
  if (AcceptWord("IS")) {
    ExpectWord("INITIAL");
    return nullptr;
  }
  ExprPtr e = ParseOperand();
  if (!type || !IsElementary(type->kind)) Error("VALUE is only possible for elementary fields");
  auto v = std::make_shared<Value>(type);
  try {
    if (e->kind == ExprKind::Literal) {
      Move(*e->literal, *v);
    } else if (e->ref.var && e->ref.var->readOnly && e->ref.path.empty()) {
      Value src = e->ref.var->start ? *e->ref.var->start : Value(e->ref.var->type);
      Move(src, *v);
    } else {
      Error("VALUE needs a literal or a constant");
    }
  } catch (const RuntimeError& r) {
    Error("the start value does not fit the type: " + r.message);
  }
  return v;
}

// data -> DATA name[(len)] type-clause [OCCURS n] [WITH HEADER LINE] [VALUE v] [READ-ONLY] .
//       | DATA BEGIN OF name [OCCURS n] . | DATA END OF name . | DATA 'literal' .  (inside BEGIN OF)
void Parser::ParseData(const std::string& keyword) {
  pos_ = 1;
  int line = Line();
  Storage storage = Storage::Global;
  if (form_) storage = keyword == "STATICS" ? Storage::Static : Storage::Frame;
  if (keyword == "CONSTANTS" && form_) storage = Storage::Frame;
  bool isTypes = keyword == "TYPES";
  if (AtEnd()) Error(keyword + " needs a name");
  if (PeekWord("BEGIN") && PeekWord("OF", 1)) {
    pos_ += 2;
    if (builders_.size() >= 32) Error("structures nested too deeply");
    Builder b;
    b.name = ExpectName("structure name");
    b.keyword = keyword;
    b.line = line;
    if (!IsValidName(b.name, !builders_.empty())) Error(b.name + " is not a valid name");
    if (AcceptWord("OCCURS")) {
      ParseExpr();
      b.occurs = true;
    }
    ExpectEnd();
    if (!builders_.empty() && builders_.back().keyword != keyword) Error("BEGIN OF inside " + builders_.back().keyword + " ... BEGIN OF");
    builders_.push_back(std::move(b));
    return;
  }
  if (PeekWord("END") && PeekWord("OF", 1)) {
    pos_ += 2;
    std::string name = ExpectName("structure name");
    ExpectEnd();
    if (builders_.empty()) Error("END OF " + name + " without BEGIN OF");
    Builder b = std::move(builders_.back());
    builders_.pop_back();
    if (b.name != name) Error("END OF " + name + " does not match BEGIN OF " + b.name);
    if (b.keyword != keyword) Error("END OF " + name + " must be written with " + b.keyword);
    if (b.components.empty()) Error("structure " + name + " has no components");
    auto st = std::make_shared<Type>();
    st->kind = Kind::Struct;
    st->components = std::move(b.components);
    long long length = 0;
    for (const Component& c : st->components) length += c.type->length;
    if (length > kMaxStructLength) {
      Error("structure " + name + " is longer than " + std::to_string(kMaxStructLength) + " bytes");
    }
    st->length = static_cast<int>(length);
    TypePtr t = st;
    if (!builders_.empty()) {
      Component c;
      c.name = name;
      c.type = b.occurs ? MakeTable(t) : t;
      for (const Component& o : builders_.back().components) {
        if (!o.anonymous && o.name == name) Error("component " + name + " is declared twice");
      }
      builders_.back().components.push_back(std::move(c));
      return;
    }
    if (isTypes) {
      auto& scope = form_ ? localTypes_ : globalTypes_;
      if (scope.count(name)) Error("type " + name + " is already declared");
      scope[name] = b.occurs ? MakeTable(t) : t;
      return;
    }
    Var& v = Declare(name, storage, b.occurs ? MakeTable(t) : t, b.line);
    v.hasHeader = b.occurs;
    v.readOnly = keyword == "CONSTANTS";
    return;
  }
  const Token* first = Peek();
  if (first->kind == TokKind::Text) {
    // An anonymous component: obsolete, but real systems accept it.
    if (builders_.empty()) Error("a literal can only stand inside BEGIN OF ... END OF");
    Next();
    ExpectEnd();
    Component c;
    c.anonymous = true;
    c.literal = first->text.empty() ? std::string(" ") : first->text;
    c.type = MakeElementary(Kind::C, static_cast<int>(c.literal.size()));
    builders_.back().components.push_back(std::move(c));
    return;
  }
  std::string name = ExpectName("name");
  if (!IsValidName(name, !builders_.empty())) Error(name + " is not a valid name");
  int length = 0;
  if (Peek() && Peek()->kind == TokKind::LParen && Peek()->glued) {
    Next();
    const Token& n = Next();
    if (n.kind != TokKind::Word || !IsDigits(n.text)) Error("a length in parentheses must be a number");
    length = n.text.size() > 6 ? 1 << 30 : std::stoi(n.text);
    if (length == 0) Error("length 0 is not allowed");
    const Token& r = Next();
    if (r.kind != TokKind::RParen) Error("\")\" expected after the length");
  }
  bool generic = false;
  TypePtr type = ParseTypeClause(length, generic);
  if (generic) Error("TYPE ANY is only possible for field symbols and parameters");
  bool occurs = false, header = false;
  std::shared_ptr<Value> start;
  bool readOnly = false;
  while (!AtEnd()) {
    if (AcceptWord("OCCURS")) {
      ParseExpr();
      occurs = true;
    } else if (AcceptWord("WITH")) {
      ExpectWord("HEADER");
      ExpectWord("LINE");
      header = true;
    } else if (AcceptWord("VALUE")) {
      if (occurs) Error("VALUE is not possible for an internal table");
      start = ParseStartValue(type);
      if (!start) start = std::make_shared<Value>(type);
    } else if (AcceptWord("READ-ONLY")) {
      readOnly = true;
    } else {
      Error("unexpected \"" + Peek()->text + "\" in " + keyword);
    }
  }
  if (header && !occurs && !(type && type->kind == Kind::Table)) Error("WITH HEADER LINE needs a table");
  if (keyword == "CONSTANTS" && !start) Error("CONSTANTS need a VALUE");
  if (occurs) type = MakeTable(type);
  if (header && type->kind == Kind::Table && type->line && type->line->kind != Kind::Struct &&
      !IsElementary(type->line->kind)) {
    Error("a header line needs a flat line type");
  }
  (void)readOnly;
  if (!builders_.empty()) {
    if (header) Error("WITH HEADER LINE is not possible for a component");
    for (const Component& o : builders_.back().components) {
      if (!o.anonymous && o.name == name) Error("component " + name + " is declared twice");
    }
    Component c;
    c.name = name;
    c.type = type;
    c.start = start;
    builders_.back().components.push_back(std::move(c));
    return;
  }
  if (isTypes) {
    auto& scope = form_ ? localTypes_ : globalTypes_;
    if (scope.count(name)) Error("type " + name + " is already declared");
    scope[name] = type;
    return;
  }
  Var& v = Declare(name, storage, type, line);
  v.hasHeader = header;
  v.start = start;
  v.readOnly = keyword == "CONSTANTS";
}

// tables -> TABLES dbtab .
void Parser::ParseTables() {
  pos_ = 1;
  std::string name = ExpectName("table name");
  ExpectEnd();
  if (form_) Error("TABLES cannot be declared inside a FORM");
  TypePtr t = DictionaryType(name);
  if (!t || t->kind != Kind::Struct || name.find('-') != std::string::npos) {
    Error(name + " is not a table or structure of the ABAP Dictionary");
  }
  Declare(name, Storage::Global, t, Line());
}

// fieldsymbols -> FIELD-SYMBOLS <fs> [TYPE ANY | TYPE t | LIKE f | STRUCTURE s DEFAULT f] .
void Parser::ParseFieldSymbols() {
  pos_ = 1;
  std::string name = ExpectName("field symbol");
  if (name.size() < 3 || name.front() != '<' || name.back() != '>') Error(name + " is not a field symbol name (<name>)");
  TypePtr type;
  if (AcceptWord("STRUCTURE")) {
    type = ResolveTypeName(ExpectName("structure"));
    if (AcceptWord("DEFAULT")) ParseDataRef();
  } else {
    bool generic = false;
    if (!AtEnd()) type = ParseTypeClause(0, generic);
  }
  ExpectEnd();
  Var& v = Declare(name, form_ ? Storage::Frame : Storage::Global, type, Line());
  v.fieldSymbol = true;
}

// include -> INCLUDE STRUCTURE s .  (inside BEGIN OF ... END OF)
void Parser::ParseIncludeStructure() {
  pos_ = 1;
  if (!AcceptWord("STRUCTURE") && !AcceptWord("TYPE")) Error("INCLUDE programs are not available; INCLUDE STRUCTURE expected");
  std::string name = ExpectName("structure");
  ExpectEnd();
  if (builders_.empty()) Error("INCLUDE STRUCTURE can only stand inside BEGIN OF ... END OF");
  TypePtr t = ResolveTypeName(name);
  if (t->kind != Kind::Struct) Error(name + " is not a structure");
  for (const Component& c : t->components) {
    for (const Component& o : builders_.back().components) {
      if (!o.anonymous && !c.anonymous && o.name == c.name) Error("component " + c.name + " is declared twice");
    }
    builders_.back().components.push_back(c);
  }
}

// A parameter type that leaves the length open: TYPE c, n, x or p without
// LENGTH or DECIMALS, or TYPE TABLE, ANY TABLE, STANDARD TABLE, INDEX
// TABLE without a line type. Consumes it and gives the kind the actual parameter
// must have; leaves every other typing to ParseTypeClause.
std::optional<Kind> Parser::GenericParameterKind() {
  if (!PeekWord("TYPE") || !Peek(1) || Peek(1)->kind != TokKind::Word) return std::nullopt;
  const std::string& w = Peek(1)->text;
  const Token* after = Peek(2);
  bool ends = !after || after->kind != TokKind::Word || (after->text != "LENGTH" && after->text != "DECIMALS");
  if ((w == "C" || w == "N" || w == "X" || w == "P") && ends) {
    pos_ += 2;
    return static_cast<Kind>(w[0]);
  }
  if (w == "TABLE" && !(after && after->kind == TokKind::Word && after->text == "OF")) {
    pos_ += 2;
    return Kind::Table;
  }
  if ((w == "ANY" || w == "STANDARD" || w == "INDEX") && after && after->kind == TokKind::Word &&
      after->text == "TABLE" && !(Peek(3) && Peek(3)->kind == TokKind::Word && Peek(3)->text == "OF")) {
    pos_ += 3;
    return Kind::Table;
  }
  return std::nullopt;
}

// params -> [TABLES p [STRUCTURE s|TYPE t|LIKE f] ...] [USING [VALUE(p)|p] [typing] ...] [CHANGING ...] [RAISING ...]
void Parser::ParseFormParams(Form& form) {
  int section = 0;
  auto addParam = [&](std::vector<Param>& list, bool table) {
    int line = Line();
    bool byValue = false;
    std::string name;
    if (PeekWord("VALUE") && Peek(1) && Peek(1)->kind == TokKind::LParen && Peek(1)->glued) {
      pos_ += 2;
      name = ExpectName("parameter name");
      const Token& r = Next();
      if (r.kind != TokKind::RParen) Error("\")\" expected");
      byValue = true;
      if (table) Error("TABLES parameters cannot be passed by value");
    } else {
      name = ExpectName("parameter name");
    }
    if (!IsValidName(name, false)) Error(name + " is not a valid parameter name");
    TypePtr type;
    bool generic = false;
    std::optional<Kind> genericKind = GenericParameterKind();
    if (genericKind) {
    } else if (AcceptWord("STRUCTURE")) {
      type = ResolveTypeName(ExpectName("structure"));
      if (type->kind != Kind::Struct) Error("STRUCTURE needs a structure");
    } else if (PeekWord("TYPE") || PeekWord("LIKE")) {
      type = ParseTypeClause(0, generic);
    }
    if (table && genericKind) Error("a TABLES parameter cannot be typed generically");
    if (table) {
      if (type && type->kind == Kind::Table) type = type->line;
      type = MakeTable(type);
    }
    Var& v = Declare(name, Storage::Frame, type, line);
    v.genericKind = genericKind;
    v.parameter = true;
    v.hasHeader = table;
    Param p;
    p.name = name;
    p.var = &v;
    p.byValue = byValue;
    list.push_back(p);
  };
  while (!AtEnd()) {
    if (AcceptWord("TABLES")) {
      if (section >= 1) Error("TABLES must come first");
      section = 1;
    } else if (AcceptWord("USING")) {
      if (section >= 2) Error("USING must come before CHANGING");
      section = 2;
    } else if (AcceptWord("CHANGING")) {
      if (section >= 3) Error("CHANGING twice");
      section = 3;
    } else if (AcceptWord("RAISING")) {
      while (!AtEnd()) Next();
    } else if (section == 0) {
      Error("TABLES, USING or CHANGING expected, not \"" + Peek()->text + "\"");
    } else {
      addParam(section == 1 ? form.tables : section == 2 ? form.usings : form.changings, section == 1);
    }
  }
}

}  // namespace abap
