// Type construction, the dictionary mapping and type predicates.
#include "abap/types.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace abap {
namespace {

// Builds the type descriptions that data objects share and answers questions about their shape and
// length. Elementary types come from a store filled on first use, with a locked map for unusual
// lengths. Dictionary fields are mapped onto those types and copied to carry their dictionary
// type, and dictionary structures are put together from such fields. The predicates walk nested
// components recursively; note that a plain sum of lengths and the aligned length of
// DescribeLength can differ for the same structure.
TypePtr NewElementary(Kind kind, int length, int decimals) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  switch (kind) {
    case Kind::C: case Kind::N: case Kind::X: t->length = length > 0 ? length : 1; break;
    case Kind::D: t->length = 8; break;
    case Kind::T: t->length = 6; break;
    case Kind::I: t->length = 4; break;
    case Kind::F: t->length = 8; break;
    case Kind::Int1: t->length = 1; break;
    case Kind::Int2: t->length = 2; break;
    case Kind::P: t->length = length > 0 ? length : 8; t->decimals = decimals; break;
    case Kind::String: case Kind::XString: t->length = 0; break;
    default: break;
  }
  return t;
}

}  // namespace

// Tries the prebuilt types first, by index and without a lock, and turns to the map only for
// lengths or decimals outside their range.
TypePtr MakeElementary(Kind kind, int length, int decimals) {
  // Types are immutable once made, so every data object of one elementary
  // type shares one: temporaries then cost no allocation for their type.
  // The common short types are made once up front; the others on first use.
  constexpr int kShort = 1024;
  struct Shared {
    std::vector<TypePtr> c, n, x, p;  // p: length 1 to 16 and 0 to 14 decimals
    TypePtr d, t, i, f, b, s, g, y;
    Shared() {
      // Entry 0 is the default type of length 1, so the requested length can serve directly as the
      // index.
      for (int len = 0; len <= kShort; ++len) {
        c.push_back(NewElementary(Kind::C, len, 0));
        n.push_back(NewElementary(Kind::N, len, 0));
        x.push_back(NewElementary(Kind::X, len, 0));
      }
      for (int len = 1; len <= 16; ++len) {
        // Length outside and decimals inside, 15 entries per length: the index computed for P
        // below depends on this order.
        for (int dec = 0; dec <= 14; ++dec) p.push_back(NewElementary(Kind::P, len, dec));
      }
      d = NewElementary(Kind::D, 0, 0);
      t = NewElementary(Kind::T, 0, 0);
      i = NewElementary(Kind::I, 0, 0);
      f = NewElementary(Kind::F, 0, 0);
      b = NewElementary(Kind::Int1, 0, 0);
      s = NewElementary(Kind::Int2, 0, 0);
      g = NewElementary(Kind::String, 0, 0);
      y = NewElementary(Kind::XString, 0, 0);
    }
  };
  // The language runs this initialization once even with several threads, and the store is only
  // read afterwards, so it needs no lock.
  static const Shared shared;
  bool small = length >= 0 && length <= kShort;
  switch (kind) {
    case Kind::C: if (small) return shared.c[static_cast<size_t>(length)]; break;
    case Kind::N: if (small) return shared.n[static_cast<size_t>(length)]; break;
    case Kind::X: if (small) return shared.x[static_cast<size_t>(length)]; break;
    case Kind::P: {
      int len = length > 0 ? length : 8;
      // Length 5 with 2 decimals is entry 4 * 15 + 2 = 62.
      if (len <= 16 && decimals >= 0 && decimals <= 14) return shared.p[static_cast<size_t>((len - 1) * 15 + decimals)];
      break;
    }
    case Kind::D: return shared.d;
    case Kind::T: return shared.t;
    case Kind::I: return shared.i;
    case Kind::F: return shared.f;
    case Kind::Int1: return shared.b;
    case Kind::Int2: return shared.s;
    case Kind::String: return shared.g;
    case Kind::XString: return shared.y;
    default: break;
  }
  static std::mutex lock;
  static std::map<std::tuple<char, int, int>, TypePtr> others;
  // Held over both lookup and creation, as the map may change and two threads could otherwise fill
  // the same entry.
  std::lock_guard<std::mutex> hold(lock);
  // The key holds the arguments as passed, so a default length and the same length spelled out can
  // give two objects. Compare types with SameShape, not by pointer.
  TypePtr& slot = others[{static_cast<char>(kind), length, decimals}];
  if (!slot) slot = NewElementary(kind, length, decimals);
  return slot;
}

// Makes a new object on each call; two table types with equal lines match through SameShape, not
// by address.
TypePtr MakeTable(TypePtr line) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::Table;
  t->line = std::move(line);
  t->length = 0;
  return t;
}

TypePtr TypeFromDictField(const DictField& f) {
  // The length in characters or digits, or the internal length when the dictionary gives none.
  int chars = f.leng > 0 ? f.leng : f.intlen;
  TypePtr base;
  switch (f.inttype) {
    case 'C': base = MakeElementary(Kind::C, std::clamp(chars, 1, kMaxCharLength)); break;
    case 'N': base = MakeElementary(Kind::N, std::clamp(chars, 1, kMaxCharLength)); break;
    case 'D': base = MakeElementary(Kind::D); break;
    case 'T': base = MakeElementary(Kind::T); break;
    case 'I': base = MakeElementary(Kind::I); break;
    case 'F': base = MakeElementary(Kind::F); break;
    case 'b': base = MakeElementary(Kind::Int1); break;
    case 's': base = MakeElementary(Kind::Int2); break;
    // X counts bytes, so here the internal length comes first.
    case 'X': base = MakeElementary(Kind::X, std::clamp(f.intlen > 0 ? f.intlen : chars, 1, kMaxCharLength)); break;
    case 'P': {
      // Without an internal length the bytes follow from the digits, leaving half a byte for the
      // sign: 7 digits need 7 / 2 + 1 = 4 bytes, 8 digits need 5.
      int bytes = f.intlen > 0 ? f.intlen : (chars / 2 + 1);
      base = MakeElementary(Kind::P, std::clamp(bytes, 1, kMaxPackedLength), std::clamp(f.decimals, 0, 14));
      break;
    }
    case 'g': base = MakeElementary(Kind::String); break;
    case 'y': base = MakeElementary(Kind::XString); break;
    // An unknown type code becomes a character field instead of failing.
    default: base = MakeElementary(Kind::C, std::clamp(chars, 1, kMaxCharLength)); break;
  }
  // base is shared with other users of the type, so the dictionary type goes on a copy.
  auto t = std::make_shared<Type>(*base);
  t->dictType = f.datatype;
  return t;
}

TypePtr TypeFromDictStructure(const DictStructure& s) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::Struct;
  t->length = 0;
  for (const DictField& f : s.fields) {
    Component c;
    c.name = f.name;
    c.type = TypeFromDictField(f);
    // A plain sum without alignment gaps; DescribeLength works out the gaps.
    t->length += c.type->length;
    t->components.push_back(std::move(c));
  }
  return t;
}

DictField DictFieldFromType(const std::string& name, const Type& t) {
  DictField f;
  f.name = name;
  // The enumerators of Kind are the dictionary's own type letters, so the cast gives what
  // TypeFromDictField reads.
  f.inttype = static_cast<char>(t.kind);
  f.intlen = t.length;
  f.leng = t.length;
  f.decimals = t.decimals;
  f.datatype = t.dictType;
  // Digits, not bytes: 5 bytes hold 9 digits. The byte length stays in intlen, which
  // TypeFromDictField prefers on the way back.
  if (t.kind == Kind::P) f.leng = 2 * t.length - 1;
  return f;
}

bool IsFlatCharLike(const Type& t) {
  if (t.kind == Kind::Struct) {
    // True for a structure without components. Strings do not count, as they have no fixed length.
    return std::all_of(t.components.begin(), t.components.end(),
                       [](const Component& c) { return IsFlatCharLike(*c.type); });
  }
  return t.kind == Kind::C || t.kind == Kind::N || t.kind == Kind::D || t.kind == Kind::T;
}

int CharViewLength(const Type& t) {
  if (t.kind != Kind::Struct) return t.length;
  int n = 0;
  // Adds the parts without gaps, the same widths by which SetCharView cuts its text.
  for (const Component& c : t.components) n += CharViewLength(*c.type);
  return n;
}

namespace {

// Byte alignment of a data object inside a structure: I 4, F 8, INT2 2,
// strings and tables (references) 8, a structure its strictest component.
int AlignmentOf(const Type& t) {
  switch (t.kind) {
    case Kind::I: return 4;
    case Kind::F: case Kind::String: case Kind::XString: case Kind::Table: return 8;
    case Kind::Int2: return 2;
    case Kind::Struct: {
      int a = 1;
      for (const Component& c : t.components) a = std::max(a, AlignmentOf(*c.type));
      return a;
    }
    default: return 1;
  }
}

}  // namespace

int DescribeLength(const Type& t) {
  if (t.kind == Kind::Struct) {
    // Components sit at offsets aligned for their type; the gaps count, and
    // the whole rounds up to the strictest alignment.
    int n = 0;
    for (const Component& c : t.components) {
      int a = AlignmentOf(*c.type);
      n = (n + a - 1) / a * a + DescribeLength(*c.type);
    }
    int a = AlignmentOf(t);
    return (n + a - 1) / a * a;
  }
  if (t.kind == Kind::Table || t.kind == Kind::String || t.kind == Kind::XString) return 8;
  return t.length;
}

char DescribeType(const Type& t) {
  if (t.kind == Kind::Struct) {
    for (const Component& c : t.components) {
      // The recursive call makes a string or table at any depth turn the outer structure into v.
      if (c.type->kind == Kind::Table || c.type->kind == Kind::String ||
          c.type->kind == Kind::XString || DescribeType(*c.type) == 'v') {
        return 'v';
      }
    }
    return 'u';
  }
  return static_cast<char>(t.kind);
}

// Component names and dictionary types are not compared. The address test spares the walk for
// types that share one object.
bool SameShape(const Type& a, const Type& b) {
  if (&a == &b) return true;
  if (a.kind != b.kind) return false;
  if (a.kind == Kind::Struct) {
    if (a.components.size() != b.components.size()) return false;
    for (size_t i = 0; i < a.components.size(); ++i) {
      if (!SameShape(*a.components[i].type, *b.components[i].type)) return false;
    }
    return true;
  }
  // Table types have no length of their own to compare; their line types decide.
  if (a.kind == Kind::Table) return SameShape(*a.line, *b.line);
  return a.length == b.length && a.decimals == b.decimals;
}

int FindComponent(const Type& t, const std::string& name) {
  // Anonymous components have empty names, so an empty name must not find one of them.
  if (t.kind != Kind::Struct || name.empty()) return -1;
  for (size_t i = 0; i < t.components.size(); ++i) {
    // The comparison is exact, so name must be in upper case like the components' names; the first
    // of equal names wins.
    if (t.components[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string KindName(const Type& t) {
  switch (t.kind) {
    case Kind::Struct: return "structure";
    case Kind::Table: return "internal table";
    case Kind::String: return "string";
    case Kind::XString: return "xstring";
    // The enumerator's value is the type letter, so a packed number reads "type P".
    default: return std::string("type ") + static_cast<char>(t.kind);
  }
}

}  // namespace abap
