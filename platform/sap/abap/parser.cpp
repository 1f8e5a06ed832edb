// The statement parser: control structures, forms and the processing
// statements of the generated programs.
#include "abap/parser.h"

#include <cstring>

#include "abap/conversion.h"
#include "abap/errors.h"

namespace abap {
namespace {

constexpr int kMaxNesting = 64;

template <typename T>
T& Add(Block& out, int line) {
  auto s = std::make_unique<T>(line);
  T& ref = *s;
  out.push_back(std::move(s));
  return ref;
}

bool IsOneOf(const std::string& w, std::initializer_list<const char*> words) {
  for (const char* x : words) {
    if (w == x) return true;
  }
  return false;
}

}  // namespace

void CompileProgram(const std::vector<std::string>& source, SystemServices* services, Program& program) {
  std::vector<Token> tokens = Lex(source);
  std::vector<Sentence> sentences = SplitSentences(tokens);
  Parser parser(program, services);
  parser.ParseProgram(sentences);
}

Parser::Parser(Program& program, SystemServices* services) : program_(program), services_(services) {}

// ---- cursor

const Token* Parser::Peek(size_t ahead) const {
  size_t i = pos_ + ahead;
  return i < sent_->tokens.size() ? &sent_->tokens[i] : nullptr;
}

const Token& Parser::Next() {
  if (AtEnd()) Error("statement ends unexpectedly");
  return sent_->tokens[pos_++];
}

bool Parser::PeekWord(const char* w, size_t ahead) const {
  const Token* t = Peek(ahead);
  return t && t->kind == TokKind::Word && t->text == w;
}

bool Parser::AcceptWord(const char* w) {
  if (!PeekWord(w)) return false;
  ++pos_;
  return true;
}

void Parser::ExpectWord(const char* w) {
  if (!AcceptWord(w)) {
    const Token* t = Peek();
    Error(std::string("\"") + w + "\" expected" + (t ? ", not \"" + t->text + "\"" : " at the end of the statement"));
  }
}

void Parser::ExpectEnd() {
  if (!AtEnd()) Error("unexpected \"" + Peek()->text + "\"; \".\" expected");
}

std::string Parser::ExpectName(const char* what) {
  const Token* t = Peek();
  if (!t || t->kind != TokKind::Word) Error(std::string(what) + " expected");
  ++pos_;
  return t->text;
}

int Parser::Line() const {
  if (const Token* t = Peek()) return t->line;
  if (!sent_->tokens.empty()) return sent_->tokens.back().line;
  return sent_->line;
}

void Parser::Error(const std::string& message) const { throw CompileError{Line(), message}; }

void Parser::Begin(size_t index) {
  index_ = index;
  sent_ = &(*sentences_)[index];
  pos_ = 0;
}

bool Parser::NextSentence() {
  if (index_ + 1 >= sentences_->size()) {
    index_ = sentences_->size();
    return false;
  }
  Begin(index_ + 1);
  return true;
}

// ---- program

// program -> { PROGRAM ... | declaration | FORM ... ENDFORM | statement }
void Parser::ParseProgram(const std::vector<Sentence>& sentences) {
  sentences_ = &sentences;
  // The system fields and space exist in every program.
  {
    auto sy = std::make_shared<Type>();
    sy->kind = Kind::Struct;
    auto add = [&](const char* name, TypePtr t) {
      Component c;
      c.name = name;
      c.type = std::move(t);
      sy->components.push_back(std::move(c));
    };
    add("SUBRC", MakeElementary(Kind::I));
    add("INDEX", MakeElementary(Kind::I));
    add("TABIX", MakeElementary(Kind::I));
    add("DBCNT", MakeElementary(Kind::I));
    add("FDPOS", MakeElementary(Kind::I));
    add("TFILL", MakeElementary(Kind::I));
    add("LANGU", MakeElementary(Kind::C, 1));
    add("MANDT", MakeElementary(Kind::C, 3));
    add("UNAME", MakeElementary(Kind::C, 12));
    add("DATUM", MakeElementary(Kind::D));
    add("UZEIT", MakeElementary(Kind::T));
    add("REPID", MakeElementary(Kind::C, 40));
    add("SYSID", MakeElementary(Kind::C, 8));
    Var& v = Declare("SY", Storage::Global, sy, 0);
    v.readOnly = false;
    program_.sy = &v;
    Var& sp = Declare("SPACE", Storage::Global, MakeElementary(Kind::C, 1), 0);
    sp.readOnly = true;
  }
  for (size_t i = 0; i < sentences.size(); ++i) {
    Begin(i);
    const Token& first = sent_->tokens.front();
    if (first.kind == TokKind::Word && first.text == "FORM") {
      ParseForm();
      i = index_;
      continue;
    }
    if (first.kind == TokKind::Word && IsOneOf(first.text, {"PROGRAM", "REPORT", "FUNCTION-POOL"})) {
      if (i != 0) Error(first.text + " must be the first statement");
      continue;
    }
    if (first.kind == TokKind::Word && first.text == "ENDFORM") Error("ENDFORM without FORM");
    ParseStatement(unreachable_);
    i = index_;
  }
  if (!builders_.empty()) {
    throw CompileError{builders_.back().line, "BEGIN OF " + builders_.back().name + " has no END OF"};
  }
  ResolvePerforms();
}

// form -> FORM name [TABLES ...] [USING ...] [CHANGING ...] . block ENDFORM .
void Parser::ParseForm() {
  int line = sent_->line;
  pos_ = 1;
  std::string name = ExpectName("form name");
  if (program_.forms.count(name)) Error("form " + name + " is already defined");
  auto form = std::make_unique<Form>();
  form->name = name;
  form->line = line;
  form_ = form.get();
  localScope_.clear();
  localTypes_.clear();
  frameSlots_ = 0;
  ParseFormParams(*form);
  ExpectEnd();
  program_.forms[name] = std::move(form);
  Form* f = form_;
  std::string end = ParseBlockUntil(f->body, {"ENDFORM"}, "FORM", line);
  (void)end;
  pos_ = 1;
  ExpectEnd();
  if (!builders_.empty()) {
    throw CompileError{builders_.back().line, "BEGIN OF " + builders_.back().name + " has no END OF"};
  }
  form_ = nullptr;
  localScope_.clear();
  localTypes_.clear();
}

// Parses statements from the next sentence until one that starts with an
// end word, which stays current; returns that word.
std::string Parser::ParseBlockUntil(Block& out, std::initializer_list<const char*> ends, const char* opener,
                                    int openLine) {
  if (++nesting_ > kMaxNesting) Error("statements nested too deeply");
  while (NextSentence()) {
    const Token& first = sent_->tokens.front();
    if (first.kind == TokKind::Word) {
      for (const char* e : ends) {
        if (first.text == e) {
          --nesting_;
          return first.text;
        }
      }
      if (first.text == "ENDFORM" || first.text == "FORM") break;
    }
    ParseStatement(out);
  }
  throw CompileError{openLine, std::string(opener) + " is not concluded by " + *ends.begin()};
}

// statement -> declaration | keyword ... . | assignment .   (the keyword picks the rule)
void Parser::ParseStatement(Block& out) {
  pos_ = 0;
  const Token& first = sent_->tokens.front();
  if (first.kind != TokKind::Word) Error("statement cannot start with \"" + first.text + "\"");
  const std::string& w = first.text;
  if (w == "DATA" || w == "STATICS" || w == "CONSTANTS" || w == "TYPES") return ParseData(w);
  if (w == "TABLES") return ParseTables();
  if (w == "FIELD-SYMBOLS") return ParseFieldSymbols();
  if (w == "INCLUDE") return ParseIncludeStructure();
  if (!builders_.empty()) {
    Error("BEGIN OF " + builders_.back().name + " is not concluded before \"" + w + "\"");
  }
  if (w == "IF") return ParseIf(out);
  if (w == "DO") return ParseDo(out);
  if (w == "WHILE") return ParseWhile(out);
  if (w == "LOOP") return ParseLoop(out);
  if (w == "SELECT") return ParseSelect(out);
  if (w == "PERFORM") return ParsePerform(out);
  if (w == "SHIFT") return ParseShift(out);
  if (w == "CONCATENATE") return ParseConcatenate(out);
  if (w == "DESCRIBE") return ParseDescribe(out);
  if (w == "APPEND") return ParseAppend(out);
  if (w == "INSERT") return ParseInsert(out);
  if (w == "CLEAR") return ParseClear(out);
  if (w == "REFRESH" || w == "FREE") return ParseRefresh(out);
  if (w == "ASSIGN") return ParseAssign(out);
  if (w == "MOVE") return ParseMove(out);
  if (w == "CONDENSE") return ParseCondense(out);
  if (w == "TRANSLATE") return ParseTranslate(out);
  if (w == "CALL") return ParseCall(out);
  if (w == "AUTHORITY-CHECK") return ParseAuthorityCheck(out);
  if (w == "IMPORT") return ParseImport(out);
  if (w == "EXIT" || w == "CONTINUE") return ParseExitOrContinue(out);
  if (w == "CHECK") return ParseCheck(out);
  if (w == "RAISE") return ParseRaise(out);
  RefuseMisplacedWord(w);
  if (IsAssignment()) return ParseAssignment(out);
  Error("the statement " + w + " is not known");
}

void Parser::RefuseMisplacedWord(const std::string& w) const {
  if (IsOneOf(w, {"ENDIF", "ELSE", "ELSEIF", "ENDDO", "ENDWHILE", "ENDLOOP", "ENDSELECT", "ENDFORM"})) {
    Error(w + " without its opening statement");
  }
  if (w == "FORM") Error("FORM cannot be defined inside another FORM");
}

// A sentence whose second token is "=", or a "+" or "(" glued to its first
// (an offset or a length), is an assignment.
bool Parser::IsAssignment() const {
  const std::vector<Token>& t = sent_->tokens;
  return PeekWord("=", 1) || (t.size() > 1 && t[1].kind == TokKind::Plus) ||
         (t.size() > 1 && t[1].kind == TokKind::LParen && t[1].glued);
}

// exit -> EXIT . | CONTINUE .  (CONTINUE only in a loop)
void Parser::ParseExitOrContinue(Block& out) {
  const Token& first = sent_->tokens.front();
  pos_ = 1;
  ExpectEnd();
  if (first.text == "CONTINUE" && loopDepth_ == 0) Error("CONTINUE is only possible in a loop");
  if (first.text == "EXIT") Add<ExitStmt>(out, first.line);
  else Add<ContinueStmt>(out, first.line);
}

// check -> CHECK cond .
void Parser::ParseCheck(Block& out) {
  pos_ = 1;
  auto& s = Add<CheckStmt>(out, sent_->tokens.front().line);
  s.cond = ParseCond();
  ExpectEnd();
}

// raise -> RAISE name .
void Parser::ParseRaise(Block& out) {
  pos_ = 1;
  auto& s = Add<RaiseStmt>(out, sent_->tokens.front().line);
  s.name = ExpectName("exception name");
  ExpectEnd();
}

// assignment -> dataref = expr .
void Parser::ParseAssignment(Block& out) {
  pos_ = 0;
  auto& s = Add<AssignStmt>(out, sent_->line);
  s.target = ParseWritableRef();
  ExpectWord("=");
  s.value = ParseExpr();
  ExpectEnd();
}

// move -> MOVE expr TO dataref .
void Parser::ParseMove(Block& out) {
  pos_ = 1;
  auto& s = Add<AssignStmt>(out, sent_->line);
  s.value = ParseExpr();
  ExpectWord("TO");
  s.target = ParseWritableRef();
  ExpectEnd();
}

// if -> IF cond . block {ELSEIF cond . block} [ELSE . block] ENDIF .
void Parser::ParseIf(Block& out) {
  int line = sent_->line;
  auto& s = Add<IfStmt>(out, line);
  pos_ = 1;
  CondPtr cond = ParseCond();
  ExpectEnd();
  bool inElse = false;
  for (;;) {
    Block body;
    std::string end = ParseBlockUntil(body, {"ELSEIF", "ELSE", "ENDIF"}, "IF", line);
    if (inElse) {
      s.otherwise = std::move(body);
    } else {
      s.branches.emplace_back(std::move(cond), std::move(body));
    }
    pos_ = 1;
    if (end == "ENDIF") {
      ExpectEnd();
      return;
    }
    if (inElse) Error(end + " after ELSE");
    if (end == "ELSE") {
      ExpectEnd();
      inElse = true;
    } else {
      cond = ParseCond();
      ExpectEnd();
    }
  }
}

// do -> DO [n TIMES] . block ENDDO .
void Parser::ParseDo(Block& out) {
  int line = sent_->line;
  auto& s = Add<DoStmt>(out, line);
  pos_ = 1;
  if (!AtEnd()) {
    s.times = ParseExpr();
    ExpectWord("TIMES");
  }
  ExpectEnd();
  ++loopDepth_;
  ParseBlockUntil(s.body, {"ENDDO"}, "DO", line);
  --loopDepth_;
  pos_ = 1;
  ExpectEnd();
}

// while -> WHILE cond . block ENDWHILE .
void Parser::ParseWhile(Block& out) {
  int line = sent_->line;
  auto& s = Add<WhileStmt>(out, line);
  pos_ = 1;
  s.cond = ParseCond();
  ExpectEnd();
  ++loopDepth_;
  ParseBlockUntil(s.body, {"ENDWHILE"}, "WHILE", line);
  --loopDepth_;
  pos_ = 1;
  ExpectEnd();
}

// loop -> LOOP AT itab [INTO wa | ASSIGNING <fs>] [FROM n] [TO m] [WHERE cond] . block ENDLOOP .
void Parser::ParseLoop(Block& out) {
  int line = sent_->line;
  auto& s = Add<LoopStmt>(out, line);
  pos_ = 1;
  ExpectWord("AT");
  s.table = ParseTableRef();
  const Var* tv = s.table.var;
  while (!AtEnd()) {
    if (AcceptWord("INTO")) {
      s.into = ParseWritableRef();
      s.hasInto = true;
    } else if (AcceptWord("ASSIGNING")) {
      DataRef fs = ParseDataRef();
      if (!fs.var->fieldSymbol || !fs.path.empty()) Error("a field symbol is expected after ASSIGNING");
      s.assigning = fs.var;
    } else if (AcceptWord("FROM")) {
      s.from = ParseExpr();
    } else if (AcceptWord("TO")) {
      s.to = ParseExpr();
    } else if (AcceptWord("WHERE")) {
      whereLine_ = s.table.type ? s.table.type->line : nullptr;
      if (!whereLine_) Error("LOOP ... WHERE needs a table whose line type is known");
      s.where = ParseCond();
      whereLine_.reset();
    } else {
      Error("unexpected \"" + Peek()->text + "\" in LOOP");
    }
  }
  if (!s.hasInto && !s.assigning) {
    if (!tv->hasHeader) Error("LOOP AT " + tv->name + " needs INTO or ASSIGNING: the table has no header line");
    s.into.var = tv;
    s.into.type = tv->type ? tv->type->line : nullptr;
    s.into.line = line;
    s.hasInto = true;
  }
  ++loopDepth_;
  ParseBlockUntil(s.body, {"ENDLOOP"}, "LOOP", line);
  --loopDepth_;
  pos_ = 1;
  ExpectEnd();
}

// perform -> PERFORM name [TABLES itab {itab}] [USING a {a}] [CHANGING a {a}] .
void Parser::ParsePerform(Block& out) {
  auto& s = Add<PerformStmt>(out, sent_->line);
  pos_ = 1;
  s.form = ExpectName("form name");
  int section = 0;
  while (!AtEnd()) {
    if (AcceptWord("TABLES")) {
      if (section >= 1) Error("TABLES must come before USING and CHANGING");
      section = 1;
      continue;
    }
    if (AcceptWord("USING")) {
      if (section >= 2) Error("USING must come before CHANGING");
      section = 2;
      continue;
    }
    if (AcceptWord("CHANGING")) {
      if (section >= 3) Error("CHANGING twice");
      section = 3;
      continue;
    }
    if (section == 0) Error("unexpected \"" + Peek()->text + "\" after PERFORM " + s.form);
    if (section == 1) s.tables.push_back(ParseTableRef());
    if (section == 2) s.usings.push_back(ParseOperand());
    if (section == 3) s.changings.push_back(ParseOperand());
  }
  performs_.push_back(&s);
}

void Parser::ResolvePerforms() {
  for (PerformStmt* p : performs_) {
    auto it = program_.forms.find(p->form);
    if (it == program_.forms.end()) throw CompileError{p->line, "form " + p->form + " does not exist"};
    const Form& f = *it->second;
    if (p->tables.size() != f.tables.size() || p->usings.size() != f.usings.size() ||
        p->changings.size() != f.changings.size()) {
      throw CompileError{p->line, "PERFORM " + p->form + ": wrong number of parameters (form " + p->form +
                                      " has " + std::to_string(f.tables.size()) + " TABLES, " +
                                      std::to_string(f.usings.size()) + " USING and " +
                                      std::to_string(f.changings.size()) + " CHANGING parameters)"};
    }
    p->target = &f;
  }
}

// shift -> SHIFT f [BY n PLACES | UP TO s] [LEFT | RIGHT] [CIRCULAR]
//          | SHIFT f LEFT DELETING LEADING mask | SHIFT f RIGHT DELETING TRAILING mask .
void Parser::ParseShift(Block& out) {
  auto& s = Add<ShiftStmt>(out, sent_->line);
  pos_ = 1;
  s.target = ParseWritableRef();
  while (!AtEnd()) {
    if (AcceptWord("LEFT")) {
      s.right = false;
    } else if (AcceptWord("RIGHT")) {
      s.right = true;
    } else if (AcceptWord("CIRCULAR")) {
      s.circular = true;
    } else if (AcceptWord("BY")) {
      s.places = ParseExpr();
      ExpectWord("PLACES");
    } else if (AcceptWord("UP")) {
      ExpectWord("TO");
      s.upTo = ParseOperand();
    } else if (AcceptWord("DELETING")) {
      if (AcceptWord("LEADING")) s.leading = true;
      else if (AcceptWord("TRAILING")) s.leading = false;
      else Error("LEADING or TRAILING expected after DELETING");
      s.deleting = ParseOperand();
    } else {
      Error("unexpected \"" + Peek()->text + "\" in SHIFT");
    }
  }
  if (s.deleting && (s.places || s.upTo || s.circular)) Error("DELETING cannot be combined with BY, UP TO or CIRCULAR");
  if (s.deleting && s.leading == s.right) Error(s.right ? "RIGHT goes with DELETING TRAILING" : "LEFT goes with DELETING LEADING");
  if (s.target.type && !IsCharLike(s.target.type->kind) && s.target.type->kind != Kind::X &&
      s.target.type->kind != Kind::Struct) {
    Error("SHIFT needs a character-like field, not " + KindName(*s.target.type));
  }
}

// concatenate -> CONCATENATE a b {c} INTO target [SEPARATED BY sep] [RESPECTING BLANKS] .
void Parser::ParseConcatenate(Block& out) {
  auto& s = Add<ConcatenateStmt>(out, sent_->line);
  pos_ = 1;
  while (!AtEnd() && !PeekWord("INTO")) {
    s.parts.push_back(ParseOperand());
    const Expr& e = *s.parts.back();
    const Type* t = e.kind == ExprKind::Literal ? e.literal->type.get() : e.ref.type.get();
    if (t && !IsCharLike(t->kind) && !(t->kind == Kind::Struct && IsFlatCharLike(*t))) {
      Error("CONCATENATE needs character-like operands, not " + KindName(*t));
    }
  }
  if (s.parts.empty()) Error("CONCATENATE needs operands before INTO");
  ExpectWord("INTO");
  s.target = ParseWritableRef();
  while (!AtEnd()) {
    if (AcceptWord("SEPARATED")) {
      ExpectWord("BY");
      s.separator = ParseOperand();
    } else if (AcceptWord("RESPECTING")) {
      ExpectWord("BLANKS");
      s.respectingBlanks = true;
    } else {
      Error("unexpected \"" + Peek()->text + "\" in CONCATENATE");
    }
  }
}

// describe -> DESCRIBE FIELD f {LENGTH l [IN CHARACTER MODE] | TYPE t | DECIMALS d} .
//           | DESCRIBE TABLE itab [LINES n] [OCCURS o] .
void Parser::ParseDescribe(Block& out) {
  pos_ = 1;
  if (AcceptWord("FIELD")) {
    auto& s = Add<DescribeFieldStmt>(out, sent_->line);
    s.field = ParseDataRef();
    while (!AtEnd()) {
      if (AcceptWord("LENGTH")) {
        s.length = ParseWritableRef();
        s.hasLength = true;
        if (AcceptWord("IN")) {
          if (!AcceptWord("CHARACTER") && !AcceptWord("BYTE")) Error("CHARACTER or BYTE expected");
          ExpectWord("MODE");
        }
      } else if (AcceptWord("TYPE")) {
        s.type = ParseWritableRef();
        s.hasType = true;
      } else if (AcceptWord("DECIMALS")) {
        s.decimals = ParseWritableRef();
        s.hasDecimals = true;
      } else {
        Error("unexpected \"" + Peek()->text + "\" in DESCRIBE FIELD");
      }
    }
    return;
  }
  if (AcceptWord("TABLE")) {
    auto& s = Add<DescribeTableStmt>(out, sent_->line);
    s.table = ParseTableRef();
    while (!AtEnd()) {
      if (AcceptWord("LINES")) {
        s.lines = ParseWritableRef();
        s.hasLines = true;
      } else if (AcceptWord("OCCURS") || AcceptWord("KIND")) {
        ParseWritableRef();
      } else {
        Error("unexpected \"" + Peek()->text + "\" in DESCRIBE TABLE");
      }
    }
    return;
  }
  Error("FIELD or TABLE expected after DESCRIBE");
}

// append -> APPEND [wa TO | INITIAL LINE TO] itab .
void Parser::ParseAppend(Block& out) {
  auto& s = Add<AppendStmt>(out, sent_->line);
  pos_ = 1;
  if (AcceptWord("INITIAL")) {
    ExpectWord("LINE");
    ExpectWord("TO");
    s.initialLine = true;
    s.table = ParseTableRef();
  } else {
    size_t save = pos_;
    ParseOperand();
    if (AcceptWord("TO")) {
      pos_ = save;
      s.source = ParseOperand();
      ExpectWord("TO");
      s.table = ParseTableRef();
    } else {
      pos_ = save;
      s.table = ParseTableRef();
      if (!s.table.var->hasHeader) Error("APPEND " + s.table.var->name + " needs a work area: the table has no header line");
    }
  }
  ExpectEnd();
}

// insert -> INSERT [wa INTO] itab [INDEX n] .
void Parser::ParseInsert(Block& out) {
  auto& s = Add<InsertStmt>(out, sent_->line);
  pos_ = 1;
  size_t save = pos_;
  ParseOperand();
  if (AcceptWord("INTO")) {
    pos_ = save;
    s.source = ParseOperand();
    ExpectWord("INTO");
    AcceptWord("TABLE");
  } else {
    pos_ = save;
  }
  s.table = ParseTableRef();
  if (!s.source && !s.table.var->hasHeader) Error("INSERT " + s.table.var->name + " needs a work area: the table has no header line");
  if (AcceptWord("INDEX")) s.index = ParseExpr();
  ExpectEnd();
}

// clear -> CLEAR f .
void Parser::ParseClear(Block& out) {
  auto& s = Add<ClearStmt>(out, sent_->line);
  pos_ = 1;
  s.target = ParseWritableRef();
  ExpectEnd();
}

// refresh -> REFRESH itab . | FREE itab .
void Parser::ParseRefresh(Block& out) {
  auto& s = Add<RefreshStmt>(out, sent_->line);
  pos_ = 1;
  s.table = ParseTableRef();
  ExpectEnd();
}

// assign -> ASSIGN COMPONENT comp OF STRUCTURE struc TO <fs> . | ASSIGN f TO <fs> .
void Parser::ParseAssign(Block& out) {
  auto& s = Add<AssignFsStmt>(out, sent_->line);
  pos_ = 1;
  if (AcceptWord("COMPONENT")) {
    s.component = true;
    s.componentExpr = ParseExpr();
    ExpectWord("OF");
    ExpectWord("STRUCTURE");
    s.source = ParseDataRef();
  } else {
    s.source = ParseDataRef();
  }
  ExpectWord("TO");
  DataRef fs = ParseDataRef();
  if (!fs.var->fieldSymbol || !fs.path.empty() || fs.hasOffset) Error("a field symbol is expected after TO");
  s.fieldSymbol = fs.var;
  ExpectEnd();
}

// condense -> CONDENSE f [NO-GAPS] .
void Parser::ParseCondense(Block& out) {
  auto& s = Add<CondenseStmt>(out, sent_->line);
  pos_ = 1;
  s.target = ParseWritableRef();
  if (AcceptWord("NO-GAPS")) s.noGaps = true;
  ExpectEnd();
}

// translate -> TRANSLATE f TO UPPER CASE . | TRANSLATE f TO LOWER CASE .
void Parser::ParseTranslate(Block& out) {
  auto& s = Add<TranslateStmt>(out, sent_->line);
  pos_ = 1;
  s.target = ParseWritableRef();
  ExpectWord("TO");
  if (AcceptWord("UPPER")) s.toUpper = true;
  else if (AcceptWord("LOWER")) s.toUpper = false;
  else Error("UPPER or LOWER expected");
  ExpectWord("CASE");
  ExpectEnd();
}

}  // namespace abap
