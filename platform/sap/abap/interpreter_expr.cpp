// Evaluation of expressions and logical conditions.
#include <cmath>
#include <limits>

#include "abap/compare.h"
#include "abap/errors.h"
#include "abap/interpreter.h"

namespace abap {
namespace {

long long CheckedInt(long long v, const char* what) {
  if (v < -2147483648LL || v > 2147483647LL) {
    ThrowRuntime("COMPUTE_INT_PLUS_OVERFLOW", std::string("integer overflow in ") + what);
  }
  return v;
}

bool Contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

constexpr long long kIntMin = -2147483648LL, kIntMax = 2147483647LL;

bool InIntRange(long long v) { return v >= kIntMin && v <= kIntMax; }

}  // namespace

bool NumericTextValue(const std::string& text, long long& out) {
  // Blanks, up to 18 digits, blanks: what a numeric text field holds once
  // its zeros have been shifted away. Anything else takes the full rules.
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  size_t digits = 0;
  long long v = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    if (++digits > 18) return false;
    v = v * 10 + (text[i] - '0');
    ++i;
  }
  if (i < n && TrimmedLength(std::string_view(text).substr(i)) != 0) return false;
  out = v;
  return true;
}

bool Interpreter::IntegerLeaf(const Value& v, long long& out) {
  switch (v.kind()) {
    case Kind::I: case Kind::Int1: case Kind::Int2: out = v.integer; return true;
    case Kind::N: return NumericTextValue(v.Text(), out);
    default: return false;
  }
}

bool Interpreter::TryInteger(const Expr& e, long long& out) {
  // The value of an expression of integers (I and numeric text operands,
  // + - * and STRLEN) when every step stays within 32 bits: then every
  // calculation type gives this same exact value.
  switch (e.kind) {
    case ExprKind::Literal: return IntegerLeaf(*e.literal, out);
    case ExprKind::Ref:
      if (e.ref.hasOffset) return false;
      return IntegerLeaf(*ResolvePtr(e.ref), out);
    case ExprKind::Negate: {
      long long a = 0;
      if (!TryInteger(*e.args[0], a) || !InIntRange(-a)) return false;
      out = -a;
      return true;
    }
    case ExprKind::Function: {
      if (e.code != Op::Strlen) return false;
      TempValue tmp;
      const Value& v = Operand(*e.args[0], tmp);
      if (v.kind() == Kind::String) out = static_cast<long long>(v.Text().size());
      else if (IsCharLike(v.kind())) out = static_cast<long long>(v.TrimmedSize());
      else return false;
      return InIntRange(out);
    }
    case ExprKind::Binary: {
      if (e.code != Op::Add && e.code != Op::Subtract && e.code != Op::Multiply) return false;
      long long a = 0, b = 0;
      if (!TryInteger(*e.args[0], a) || !TryInteger(*e.args[1], b)) return false;
      if (!InIntRange(a) || !InIntRange(b)) return false;
      long long r = e.code == Op::Add ? a + b : e.code == Op::Subtract ? a - b : a * b;
      if (!InIntRange(r)) return false;
      out = r;
      return true;
    }
    default: return false;
  }
}

const Value& Interpreter::Operand(const Expr& e, TempValue& tmp) {
  switch (e.kind) {
    case ExprKind::Literal: return *e.literal;
    case ExprKind::Ref:
      if (!e.ref.hasOffset) return *ResolvePtr(e.ref);
      tmp.emplace(Read(e.ref));
      return *tmp;
    case ExprKind::RowComponent: {
      if (!whereRow_) ThrowRuntime("INTERNAL", "a table component outside LOOP ... WHERE");
      const Value* p = whereRow_;
      for (int idx : e.rowPath) {
        if (p->kind() != Kind::Struct || static_cast<size_t>(idx) >= p->fields.size()) {
          ThrowRuntime("STRUCTURE_MISMATCH", "the table line does not have the expected structure");
        }
        p = &p->fields[static_cast<size_t>(idx)];
      }
      return *p;
    }
    default:
      tmp.emplace(Eval(e));
      return *tmp;
  }
}

Value Interpreter::Eval(const Expr& e) {
  if (!IsArithmetic(e)) {
    TempValue tmp;
    const Value& v = Operand(e, tmp);
    return tmp ? std::move(*tmp) : v;
  }
  return NumberValue(EvalNumber(e, KindOf(e)));
}

CalcKind Interpreter::KindOf(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Literal: return OperandCalcKind(e.literal->Ty());
    case ExprKind::Ref: {
      TempValue tmp;
      const Value& v = Operand(e, tmp);
      if (!IsElementary(v.kind())) {
        ThrowRuntime("OBJECTS_NOT_NUMERIC", "a " + KindName(v.Ty()) + " cannot be used in a calculation");
      }
      return OperandCalcKind(v.Ty());
    }
    case ExprKind::RowComponent: return e.rowType ? OperandCalcKind(*e.rowType) : CalcKind::P;
    case ExprKind::Negate: return KindOf(*e.args[0]);
    case ExprKind::Binary:
      if (e.code == Op::Power) return CalcKind::F;
      return std::max(KindOf(*e.args[0]), KindOf(*e.args[1]));
    case ExprKind::Function:
      if (e.code == Op::Strlen || e.code == Op::Lines || e.code == Op::Xstrlen) return CalcKind::I;
      return KindOf(*e.args[0]);
  }
  return CalcKind::I;
}

Number Interpreter::EvalNumber(const Expr& e, CalcKind k) {
  Number r;
  r.kind = k;
  switch (e.kind) {
    case ExprKind::Literal: case ExprKind::Ref: case ExprKind::RowComponent: {
      TempValue tmp;
      return ToNumber(Operand(e, tmp), k);
    }
    case ExprKind::Negate: {
      Number a = EvalNumber(*e.args[0], k);
      if (k == CalcKind::I) r.i = CheckedInt(-a.i, "negation");
      else if (k == CalcKind::P) r.p = a.p.Negated();
      else r.f = -a.f;
      return r;
    }
    case ExprKind::Function: {
      if (e.code == Op::Strlen || e.code == Op::Xstrlen) {
        TempValue tmp;
        const Value& v = Operand(*e.args[0], tmp);
        long long n = 0;
        if (v.kind() == Kind::String || v.kind() == Kind::XString || v.kind() == Kind::X) {
          n = static_cast<long long>(v.Text().size());
        } else if (IsCharLike(v.kind())) {
          n = static_cast<long long>(v.TrimmedSize());
        } else if (v.kind() == Kind::Struct && IsFlatCharLike(v.Ty())) {
          n = static_cast<long long>(RightTrimmed(CharView(v)).size());
        } else {
          ThrowRuntime("OBJECTS_NOT_CHARLIKE", "STRLEN needs a character-like argument, not a " + KindName(v.Ty()));
        }
        Value iv = IntegerValue(n);
        return ToNumber(iv, k);
      }
      if (e.code == Op::Lines) {
        Value* t = ResolveTable(e.args[0]->ref);
        Value iv = IntegerValue(static_cast<long long>(t->rows.size()));
        return ToNumber(iv, k);
      }
      Number a = EvalNumber(*e.args[0], k);
      if (k == CalcKind::I) {
        if (e.code == Op::Abs) r.i = CheckedInt(a.i < 0 ? -a.i : a.i, "ABS");
        else if (e.code == Op::Sign) r.i = a.i > 0 ? 1 : (a.i < 0 ? -1 : 0);
        else if (e.code == Op::Frac) r.i = 0;
        else r.i = a.i;
      } else if (k == CalcKind::F) {
        if (e.code == Op::Abs) r.f = std::fabs(a.f);
        else if (e.code == Op::Sign) r.f = a.f > 0 ? 1 : (a.f < 0 ? -1 : 0);
        else if (e.code == Op::Ceil) r.f = std::ceil(a.f);
        else if (e.code == Op::Floor) r.f = std::floor(a.f);
        else if (e.code == Op::Trunc) r.f = std::trunc(a.f);
        else r.f = a.f - std::trunc(a.f);
      } else {
        Decimal one = Decimal::FromInteger(1);
        Decimal q, rem;
        Decimal::DivMod(a.p.Abs(), one, q, rem);
        Decimal truncated = a.p.Negative() ? q.Negated() : q;
        if (e.code == Op::Abs) r.p = a.p.Abs();
        else if (e.code == Op::Sign) r.p = Decimal::FromInteger(a.p.IsZero() ? 0 : (a.p.Negative() ? -1 : 1));
        else if (e.code == Op::Trunc) r.p = truncated;
        else if (e.code == Op::Frac) r.p = a.p - truncated;
        else if (e.code == Op::Ceil) r.p = (Compare(truncated, a.p) < 0) ? truncated + one : truncated;
        else r.p = (Compare(truncated, a.p) > 0) ? truncated - one : truncated;
      }
      return r;
    }
    case ExprKind::Binary: break;
  }
  Number a = EvalNumber(*e.args[0], k);
  Number b = EvalNumber(*e.args[1], k);
  const Op op = e.code;
  switch (k) {
    case CalcKind::I:
      if (op == Op::Add) r.i = CheckedInt(a.i + b.i, "an addition");
      else if (op == Op::Subtract) r.i = CheckedInt(a.i - b.i, "a subtraction");
      else if (op == Op::Multiply) r.i = CheckedInt(a.i * b.i, "a multiplication");
      else {
        if (b.i == 0) {
          if (a.i == 0 && op == Op::Divide) {
            r.i = 0;
            return r;
          }
          ThrowRuntime("COMPUTE_INT_ZERODIVIDE", "division by zero");
        }
        if (op == Op::Divide) {
          // I division rounds half away from zero.
          long long q = a.i / b.i, rem = a.i % b.i;
          if (2 * std::llabs(rem) >= std::llabs(b.i)) q += ((a.i < 0) != (b.i < 0)) ? -1 : 1;
          r.i = CheckedInt(q, "a division");
        } else {
          long long q = a.i / b.i, rem = a.i % b.i;
          if (rem < 0) {
            rem += std::llabs(b.i);
            q += b.i > 0 ? -1 : 1;
          }
          r.i = op == Op::Div ? CheckedInt(q, "DIV") : rem;
        }
      }
      return r;
    case CalcKind::P: {
      if (op == Op::Add) r.p = a.p + b.p;
      else if (op == Op::Subtract) r.p = a.p - b.p;
      else if (op == Op::Multiply) r.p = a.p * b.p;
      else if (op == Op::Divide) {
        if (b.p.IsZero()) {
          if (a.p.IsZero()) {
            r.p = Decimal();
            return r;
          }
          ThrowRuntime("COMPUTE_BCD_ZERODIVIDE", "division by zero");
        }
        Decimal::Divide(a.p, b.p, 14, r.p);
      } else {
        Decimal q, rem;
        if (!Decimal::DivMod(a.p, b.p, q, rem)) ThrowRuntime("COMPUTE_BCD_ZERODIVIDE", "division by zero");
        r.p = op == Op::Div ? q : rem;
      }
      if (r.p.DigitsAtScale().size() > 62) ThrowRuntime("BCD_OVERFLOW", "overflow in a packed calculation");
      return r;
    }
    case CalcKind::F: {
      if (op == Op::Add) r.f = a.f + b.f;
      else if (op == Op::Subtract) r.f = a.f - b.f;
      else if (op == Op::Multiply) r.f = a.f * b.f;
      else if (op == Op::Power) r.f = std::pow(a.f, b.f);
      else {
        if (b.f == 0.0) {
          if (a.f == 0.0 && op == Op::Divide) {
            r.f = 0;
            return r;
          }
          ThrowRuntime("COMPUTE_FLOAT_ZERODIVIDE", "division by zero");
        }
        if (op == Op::Divide) r.f = a.f / b.f;
        else {
          double q = std::floor(a.f / std::fabs(b.f)) * (b.f < 0 ? -1 : 1);
          if (op == Op::Div) r.f = q;
          else r.f = a.f - q * b.f;
        }
      }
      if (!std::isfinite(r.f)) ThrowRuntime("COMPUTE_FLOAT_OVERFLOW", "floating point overflow");
      return r;
    }
  }
  return r;
}

long long Interpreter::EvalInt(const Expr& e) {
  long long quick = 0;
  if (TryInteger(e, quick) && InIntRange(quick)) return quick;
  Value v(MakeElementary(Kind::I));
  if (IsArithmetic(e)) {
    Move(NumberValue(EvalNumber(e, std::max(KindOf(e), CalcKind::I))), v);
  } else {
    TempValue tmp;
    Move(Operand(e, tmp), v);
  }
  return v.integer;
}

std::string Interpreter::EvalText(const Expr& e) {
  TempValue tmp;
  const Value& v = Operand(e, tmp);
  if (v.kind() == Kind::Struct && IsFlatCharLike(v.Ty())) return CharView(v);
  if (IsCharLike(v.kind())) return v.Text();
  Value s = StringValue("");
  Move(v, s);
  return s.Text();
}

bool Interpreter::Test(const Cond& c) {
  switch (c.kind) {
    case CondKind::And:
      for (const auto& k : c.kids) {
        if (!Test(*k)) return false;
      }
      return true;
    case CondKind::Or:
      for (const auto& k : c.kids) {
        if (Test(*k)) return true;
      }
      return false;
    case CondKind::Not: return !Test(*c.kids[0]);
    case CondKind::IsAssigned: return SlotOf(*c.fieldSymbol).value.p != nullptr;
    case CondKind::IsInitial: {
      TempValue tmp;
      const Value& v = Operand(*c.args[0], tmp);
      if (v.kind() == Kind::Table) return v.rows.empty();
      Value initial(v.type);
      initial.Clear();
      return CompareValues(v, initial) == 0;
    }
    case CondKind::Between: {
      TempValue t0, t1, t2;
      const Value& a = Operand(*c.args[0], t0);
      const Value& lo = Operand(*c.args[1], t1);
      const Value& hi = Operand(*c.args[2], t2);
      return CompareValues(a, lo) >= 0 && CompareValues(a, hi) <= 0;
    }
    case CondKind::Compare: break;
  }
  const Op op = c.code;
  const Expr& ea = *c.args[0];
  const Expr& eb = *c.args[1];
  if (op >= Op::Cp) {
    std::string a = EvalText(ea), b = EvalText(eb);
    bool result = false;
    if (op == Op::Cp || op == Op::Np) {
      result = MatchesPattern(a, b);
      if (op == Op::Np) result = !result;
    } else if (op == Op::Co || op == Op::Cn) {
      result = true;
      for (char ch : a) {
        if (!Contains(b, ch)) result = false;
      }
      if (op == Op::Cn) result = !result;
    } else if (op == Op::Ca || op == Op::Na) {
      for (char ch : a) {
        if (Contains(b, ch)) result = true;
      }
      if (op == Op::Na) result = !result;
    } else {
      auto upper = [](std::string t) {
        for (char& ch : t) ch = Latin1Upper(ch);
        return t;
      };
      result = upper(a).find(upper(RightTrimmed(b))) != std::string::npos;
      if (op == Op::Ns) result = !result;
    }
    return result;
  }
  int cmp = 0;
  long long xa = 0, xb = 0;
  if (!IsArithmetic(ea) && !IsArithmetic(eb)) {
    TempValue ta, tb;
    const Value& a = Operand(ea, ta);
    const Value& b = Operand(eb, tb);
    // An integer and an integer or numeric text compare as numbers under
    // every rule that applies to them.
    if ((IsIntegerKind(a.kind()) || IsIntegerKind(b.kind())) && IntegerLeaf(a, xa) && IntegerLeaf(b, xb)) {
      cmp = xa < xb ? -1 : (xa > xb ? 1 : 0);
    } else {
      cmp = CompareValues(a, b);
    }
  } else if (TryInteger(ea, xa) && TryInteger(eb, xb)) {
    cmp = xa < xb ? -1 : (xa > xb ? 1 : 0);
  } else {
    CalcKind k = std::max(KindOf(ea), KindOf(eb));
    Number x = EvalNumber(ea, k), y = EvalNumber(eb, k);
    if (k == CalcKind::I) cmp = x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    else if (k == CalcKind::P) cmp = Compare(x.p, y.p);
    else cmp = x.f < y.f ? -1 : (x.f > y.f ? 1 : 0);
  }
  switch (op) {
    case Op::Eq: return cmp == 0;
    case Op::Ne: return cmp != 0;
    case Op::Lt: return cmp < 0;
    case Op::Gt: return cmp > 0;
    case Op::Le: return cmp <= 0;
    default: return cmp >= 0;
  }
}

}  // namespace abap
