// Data access while forms run: the slots of statics, field symbols and
// parameters, components, offset/length parts, and writes with ABAP's
// conversions.
#include <algorithm>

#include "abap/errors.h"
#include "abap/interpreter.h"

namespace abap {
namespace {

bool IsFixedText(Kind k) { return k == Kind::C || k == Kind::N || k == Kind::D || k == Kind::T; }

}  // namespace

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

}  // namespace abap
