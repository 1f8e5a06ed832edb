// Comparison of data objects as ABAP's comparison rules choose the
// comparison type.
#include "abap/compare.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "abap/conversion.h"
#include "abap/errors.h"

namespace abap {
namespace {

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// The shorter text counts as padded with pad; compared byte by byte
// without copying either.
int CompareText(std::string_view a, std::string_view b, char pad) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c) return Sign(c);
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  int side = a.size() > n ? 1 : -1;
  for (char ch : rest) {
    if (ch != pad) return static_cast<unsigned char>(ch) < static_cast<unsigned char>(pad) ? -side : side;
  }
  return 0;
}

bool IsNumericOperand(Kind k) { return IsNumericKind(k); }

int CompareNumbers(const Value& a, const Value& b) {
  CalcKind k = std::max(OperandCalcKind(a.Ty()), OperandCalcKind(b.Ty()));
  Number x = ToNumber(a, k), y = ToNumber(b, k);
  switch (k) {
    case CalcKind::I: return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    case CalcKind::P: return Compare(x.p, y.p);
    case CalcKind::F: return x.f < y.f ? -1 : (x.f > y.f ? 1 : 0);
  }
  return 0;
}

int CompareElementary(const Value& a, const Value& b) {
  Kind ka = a.kind(), kb = b.kind();
  if (IsNumericOperand(ka) || IsNumericOperand(kb)) return CompareNumbers(a, b);
  if ((ka == Kind::N && (kb == Kind::C || kb == Kind::String)) ||
      (kb == Kind::N && (ka == Kind::C || ka == Kind::String))) {
    return CompareNumbers(a, b);
  }
  if (ka == Kind::N && kb == Kind::N) {
    size_t n = std::max(a.Text().size(), b.Text().size());
    std::string x = std::string(n - a.Text().size(), '0') + a.Text();
    std::string y = std::string(n - b.Text().size(), '0') + b.Text();
    return Sign(x.compare(y));
  }
  bool xa = ka == Kind::X || ka == Kind::XString, xb = kb == Kind::X || kb == Kind::XString;
  if (xa && xb) {
    if (ka == Kind::XString || kb == Kind::XString) return Sign(a.Text().compare(b.Text()));
    return CompareText(a.Text(), b.Text(), '\0');
  }
  if (xa || xb) {
    Value ta = StringValue(""), tb = StringValue("");
    Move(a, ta);
    Move(b, tb);
    return Sign(ta.Text().compare(tb.Text()));
  }
  if (ka == Kind::String || kb == Kind::String) {
    std::string x = ka == Kind::C ? RightTrimmed(a.Text()) : a.Text();
    std::string y = kb == Kind::C ? RightTrimmed(b.Text()) : b.Text();
    return Sign(x.compare(y));
  }
  return CompareText(a.Text(), b.Text(), ' ');
}

// Wildcard matching with backtracking to the last '*': linear memory, no
// recursion, so long fields cannot exhaust the stack.
bool MatchWildcards(const std::string& t, const std::string& p) {
  auto up = Latin1Upper;
  size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starT = ti;
      continue;
    }
    if (pi < p.size()) {
      bool ok = false;
      size_t step = 1;
      if (p[pi] == '+') {
        ok = true;
      } else if (p[pi] == '#' && pi + 1 < p.size()) {
        ok = t[ti] == p[pi + 1];
        step = 2;
      } else {
        ok = up(t[ti]) == up(p[pi]);
      }
      if (ok) {
        ++ti;
        pi += step;
        continue;
      }
    }
    if (starP == std::string::npos) return false;
    pi = starP + 1;
    ti = ++starT;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

int CompareValues(const Value& a, const Value& b) {
  Kind ka = a.kind(), kb = b.kind();
  if (ka == Kind::Table || kb == Kind::Table) {
    if (ka != kb) ThrowRuntime("OBJECTS_NOT_COMPARABLE", "an internal table can only be compared with a table");
    size_t n = std::min(a.rows.size(), b.rows.size());
    if (n > 0) {
      Value x(a.type->line), y(b.type->line);
      for (size_t i = 0; i < n; ++i) {
        a.rows.Read(i, x);
        b.rows.Read(i, y);
        int c = CompareValues(x, y);
        if (c) return c;
      }
    }
    return a.rows.size() < b.rows.size() ? -1 : (a.rows.size() > b.rows.size() ? 1 : 0);
  }
  if (ka == Kind::Struct && kb == Kind::Struct && SameShape(a.Ty(), b.Ty())) {
    for (size_t i = 0; i < a.fields.size(); ++i) {
      int c = CompareValues(a.fields[i], b.fields[i]);
      if (c) return c;
    }
    return 0;
  }
  if (ka == Kind::Struct || kb == Kind::Struct) {
    if (!IsFlatCharLike(a.Ty()) || !IsFlatCharLike(b.Ty())) {
      ThrowRuntime("OBJECTS_NOT_COMPARABLE", "a " + KindName(a.Ty()) + " cannot be compared with a " + KindName(b.Ty()));
    }
    return CompareText(CharView(a), CharView(b), ' ');
  }
  return CompareElementary(a, b);
}

bool MatchesPattern(const std::string& text, const std::string& pattern) {
  std::string t = RightTrimmed(text), p = RightTrimmed(pattern);
  if (!p.empty() && p.back() == '#' && pattern.size() > p.size()) p.push_back(' ');
  return MatchWildcards(t, p);
}

}  // namespace abap
