// The parser: statements to a compiled Program. Names are resolved while
// parsing, in source order, so an unknown name is an error of its line;
// PERFORMs are checked once every form is known.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "abap/lexer.h"
#include "abap/program.h"
#include "abap/statements.h"
#include "abap/system_services.h"

namespace abap {

// Compiles the source lines; throws CompileError.
void CompileProgram(const std::vector<std::string>& source, SystemServices* services, Program& program);

class Parser {
 public:
  Parser(Program& program, SystemServices* services);
  void ParseProgram(const std::vector<Sentence>& sentences);

 private:
  // ---- cursor over the current sentence
  const Token* Peek(size_t ahead = 0) const;
  const Token& Next();
  bool AtEnd() const { return pos_ >= sent_->tokens.size(); }
  bool PeekWord(const char* w, size_t ahead = 0) const;
  bool AcceptWord(const char* w);
  void ExpectWord(const char* w);
  void ExpectEnd();
  std::string ExpectName(const char* what);
  int Line() const;
  [[noreturn]] void Error(const std::string& message) const;
  void Begin(size_t index);
  bool NextSentence();  // moves to the next sentence; false at the end

  // ---- statements (parser.cpp)
  void ParseStatement(Block& out);
  void RefuseMisplacedWord(const std::string& word) const;
  bool IsAssignment() const;
  std::string ParseBlockUntil(Block& out, std::initializer_list<const char*> ends, const char* opener, int openLine);
  void ParseForm();
  void ParseIf(Block& out);
  void ParseDo(Block& out);
  void ParseWhile(Block& out);
  void ParseLoop(Block& out);
  void ParsePerform(Block& out);
  void ParseShift(Block& out);
  void ParseConcatenate(Block& out);
  void ParseDescribe(Block& out);
  void ParseAppend(Block& out);
  void ParseInsert(Block& out);
  void ParseClear(Block& out);
  void ParseRefresh(Block& out);
  void ParseAssign(Block& out);
  void ParseMove(Block& out);
  void ParseAssignment(Block& out);
  void ParseCondense(Block& out);
  void ParseTranslate(Block& out);
  void ParseExitOrContinue(Block& out);
  void ParseCheck(Block& out);
  void ParseRaise(Block& out);
  void ResolvePerforms();

  // ---- declarations (parser_data.cpp)
  void ParseData(const std::string& keyword);
  void ParseTables();
  void ParseFieldSymbols();
  void ParseIncludeStructure();
  TypePtr ParseTypeClause(int explicitLength, bool& generic);
  TypePtr ResolveTypeName(const std::string& name);
  TypePtr ResolveLike(const std::string& word);
  TypePtr DictionaryType(const std::string& name);
  std::shared_ptr<Value> ParseStartValue(const TypePtr& type);
  Var& Declare(const std::string& name, Storage storage, TypePtr type, int line);
  void ParseFormParams(Form& form);
  std::optional<Kind> GenericParameterKind();

  // ---- expressions and data references (parser_expr.cpp)
  const Var* FindVar(const std::string& name) const;
  DataRef ParseDataRef(bool wantTable = false);
  DataRef RefFromWord(const Token& word, bool wantTable);
  DataRef ParseTableRef();
  DataRef ParseWritableRef();
  ExprPtr ParseExpr();
  ExprPtr ParseTerm();
  ExprPtr ParseFactor();
  ExprPtr ParsePrimary();
  ExprPtr ParseOperand();  // a single operand: literal or data reference
  ExprPtr LiteralFromToken(const Token& t);
  CondPtr ParseCond();
  CondPtr ParseAndCond();
  CondPtr ParseNotCond();
  CondPtr ParsePredicate();
  bool IsComparisonOperator(const Token* t) const;
  // EQ, NE, ><, LT, GT, LE, =<, GE, => as their symbol; any other operator as written.
  static std::string CanonicalComparison(const std::string& op);
  ExprPtr ParseRowComponent();

  // ---- database statements (parser_sql.cpp)
  void ParseSelect(Block& out);
  SqlCondPtr ParseSqlCond(const SqlSource& source);
  SqlCondPtr ParseSqlAnd(const SqlSource& source);
  SqlCondPtr ParseSqlNot(const SqlSource& source);
  SqlCondPtr ParseSqlPredicate(const SqlSource& source);
  ExprPtr ParseSqlValue();
  ExprPtr ParseSqlEscape();
  std::string ParseSqlColumn(const SqlSource& source);
  void ParseCall(Block& out);
  void ParseAuthorityCheck(Block& out);
  void ParseImport(Block& out);

  Program& program_;
  SystemServices* services_;
  const std::vector<Sentence>* sentences_ = nullptr;
  size_t index_ = 0;
  const Sentence* sent_ = nullptr;
  size_t pos_ = 0;

  Form* form_ = nullptr;  // the form being parsed, or null at program level
  std::map<std::string, const Var*> globalScope_;
  std::map<std::string, const Var*> localScope_;
  std::map<std::string, TypePtr> globalTypes_, localTypes_;
  int frameSlots_ = 0;
  int loopDepth_ = 0;
  int nesting_ = 0;
  TypePtr whereLine_;  // LOOP ... WHERE: the line type its left operands name

  // BEGIN OF ... END OF under construction
  struct Builder {
    std::string name;
    std::string keyword;  // DATA STATICS TYPES CONSTANTS
    std::vector<Component> components;
    bool occurs = false;
    int line = 0;
  };
  std::vector<Builder> builders_;
  std::vector<PerformStmt*> performs_;
  Block unreachable_;  // statements outside forms: compiled, never run
};

}  // namespace abap
