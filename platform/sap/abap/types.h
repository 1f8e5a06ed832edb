// ABAP data types: the elementary types with their lengths, structures with
// (possibly anonymous) components, and internal tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "abap/system_services.h"

namespace abap {

enum class Kind : char {
  C = 'C', N = 'N', D = 'D', T = 'T', I = 'I', P = 'P', F = 'F', X = 'X',
  Int1 = 'b', Int2 = 's', String = 'g', XString = 'y', Struct = 'u', Table = 'h',
};

struct Type;
struct Value;
using TypePtr = std::shared_ptr<const Type>;

struct Component {
  std::string name;     // upper case; empty for an anonymous text literal
  TypePtr type;
  std::string literal;  // start value of an anonymous component
  bool anonymous = false;
  std::shared_ptr<const Value> start;  // VALUE of a named component, or null
};

struct Type {
  Kind kind = Kind::C;
  int length = 1;    // characters (C N D T), bytes (X P), 4 I, 8 F, 1 b, 2 s
  int decimals = 0;  // P only
  std::vector<Component> components;  // Struct
  TypePtr line;                       // Table
  std::string dictType;               // dictionary data type (CURR, CLNT, ...) when known
};

// Longest character field and packed number the runtime accepts.
constexpr int kMaxCharLength = 65535;
constexpr int kMaxPackedLength = 16;
// Longest flat part of a structure: bounds what one work area may take, so a
// chain of structures built of doubled structures ends at compile time.
constexpr int kMaxStructLength = 1 << 20;

TypePtr MakeElementary(Kind kind, int length = 0, int decimals = 0);  // 0: the default length
TypePtr MakeTable(TypePtr line);
TypePtr TypeFromDictField(const DictField& field);
TypePtr TypeFromDictStructure(const DictStructure& structure);
DictField DictFieldFromType(const std::string& name, const Type& type);

// Asked for nearly every operand: inline.
inline bool IsCharLike(Kind k) {  // C N D T string
  return k == Kind::C || k == Kind::N || k == Kind::D || k == Kind::T || k == Kind::String;
}
inline bool IsNumericKind(Kind k) {  // I P F b s
  return k == Kind::I || k == Kind::P || k == Kind::F || k == Kind::Int1 || k == Kind::Int2;
}
inline bool IsElementary(Kind k) { return k != Kind::Struct && k != Kind::Table; }
inline bool IsIntegerKind(Kind k) { return k == Kind::I || k == Kind::Int1 || k == Kind::Int2; }  // I b s
// A structure (or field) made only of C N D T parts, seen as one text.
bool IsFlatCharLike(const Type& t);
int CharViewLength(const Type& t);
// DESCRIBE FIELD ... LENGTH and ... TYPE.
int DescribeLength(const Type& t);
char DescribeType(const Type& t);
// Same kinds, lengths and component layout.
bool SameShape(const Type& a, const Type& b);
// Index of the component called name, or -1.
int FindComponent(const Type& t, const std::string& name);
std::string KindName(const Type& t);

}  // namespace abap
