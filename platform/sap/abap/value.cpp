// Creation, copying and clearing of data objects.
#include "abap/value.h"

#include <algorithm>
#include <cstring>

#include "abap/conversion.h"

namespace abap {
namespace {

// Gives data objects their initial or start values, copies them deeply and edits fixed-length text
// in place. Construction, Clear and Restart all run through one routine, whose flag decides
// whether declared start values and literals apply. Long character fields carry a bound for where
// their blank tail begins, and the writers use it to touch only characters that may be non-blank.
// The character view functions treat a nested structure as one text, part by part.
void Initialize(Value& v, bool startValues) {
  const Type& t = *v.type;
  v.integer = 0;
  v.real = 0.0;
  if (t.kind == Kind::P) {
    // Zero must carry the type's scale: table rows refuse to pack a number whose scale differs
    // from its field's.
    v.packed = Decimal().Rounded(t.decimals);
  } else if (!v.packed.IsZero() || v.packed.Negative() || v.packed.Scale() != 0) {
    v.packed = Decimal().Rounded(0);
  }
  if (t.kind == Kind::C && v.Text().size() == static_cast<size_t>(t.length)) {
    // Blank again: only what the content covered.
    size_t used = v.BlankFrom();
    if (used) std::memset(&v.MutableText()[0], ' ', used);
    // Must come after MutableText, which forgets the tail.
    v.NoteBlankFrom(0);
    return;
  }
  std::string& text = v.MutableText();
  text.clear();
  switch (t.kind) {
    case Kind::C:
      text.assign(static_cast<size_t>(t.length), ' ');
      v.NoteBlankFrom(0);
      break;
    case Kind::N: text.assign(static_cast<size_t>(t.length), '0'); break;
    case Kind::D: text.assign(8, '0'); break;
    case Kind::T: text.assign(6, '0'); break;
    case Kind::X: text.assign(static_cast<size_t>(t.length), '\0'); break;
    case Kind::Struct:
      if (v.fields.size() != t.components.size()) {
        v.fields.clear();
        v.fields.reserve(t.components.size());
        for (const Component& c : t.components) v.fields.emplace_back(c.type);
      } else {
        // Fields that already exist are reset in place, so pointers to them stay valid.
        for (Value& f : v.fields) Initialize(f, startValues);
      }
      for (size_t i = 0; i < t.components.size(); ++i) {
        const Component& c = t.components[i];
        if (c.start && startValues) v.fields[i] = *c.start;
        if (c.anonymous && startValues) {
          std::string lit = c.literal;
          lit.resize(static_cast<size_t>(c.type->length), ' ');
          v.fields[i].MutableText() = lit;
        }
      }
      break;
    case Kind::Table: v.rows.clear(); break;
    default: break;
  }
}

}  // namespace

Value::Value(TypePtr t) : type(std::move(t)) { Initialize(*this, true); }

Value::Value(const Value& o)
    : type(o.type), integer(o.integer), real(o.real), packed(o.packed), fields(o.fields), rows(o.rows),
      text_(o.text_), blankFrom_(o.blankFrom_) {}

Value& Value::operator=(const Value& o) {
  if (this == &o) return *this;
  type = o.type;
  text_ = o.text_;
  blankFrom_ = o.blankFrom_;
  integer = o.integer;
  real = o.real;
  packed = o.packed;
  if (fields.size() == o.fields.size()) {
    // Assigned one by one, so the field objects stay where they are when the counts match.
    for (size_t i = 0; i < fields.size(); ++i) fields[i] = o.fields[i];
  } else {
    fields = o.fields;
  }
  rows = o.rows;
  return *this;
}

void Value::Clear() { Initialize(*this, false); }

void Value::Restart() { Initialize(*this, true); }

size_t Value::ScanTrimmedSize() const {
  size_t from = BlankFrom();
  // Searches only before the known bound and keeps the result, so the next call need not scan
  // again.
  blankFrom_ = TrimmedLength(std::string_view(text_).substr(0, from));
  return blankFrom_;
}

void Value::PutLeftJustified(std::string_view content) {
  size_t len = text_.size();
  size_t n = std::min(content.size(), len);
  size_t old = BlankFrom();
  if (n) std::memmove(&text_[0], content.data(), n);
  // Old content up to 7 and new content of 3 characters: only positions 3 to 6 are blanked, the
  // rest already is.
  if (old > n) std::memset(&text_[n], ' ', old - n);
  blankFrom_ = n;
}

void Value::PutRightJustified(std::string_view content) {
  size_t len = text_.size();
  size_t n = std::min(content.size(), len);
  size_t at = len - n;
  // With 10 characters, content of 3 and a tail from 5, positions 0 to 4 are blanked; 5 and 6
  // already are.
  size_t old = std::min(BlankFrom(), at);
  if (old) std::memset(&text_[0], ' ', old);
  if (n) std::memmove(&text_[at], content.data(), n);
  // The content now ends the text, so no blank tail is known.
  blankFrom_ = len;
}

size_t Value::Footprint() const {
  size_t n = sizeof(Value) + text_.size();
  for (const Value& f : fields) n += f.Footprint();
  n += rows.Footprint();
  return n;
}

std::string CharView(const Value& v) {
  if (v.kind() != Kind::Struct) return v.Text();
  std::string out;
  for (const Value& f : v.fields) out += CharView(f);
  return out;
}

void SetCharView(Value& v, const std::string& text) {
  if (v.kind() != Kind::Struct) {
    std::string t = text.substr(0, static_cast<size_t>(v.type->length));
    t.resize(static_cast<size_t>(v.type->length), ' ');
    v.MutableText() = t;
    return;
  }
  size_t pos = 0;
  for (Value& f : v.fields) {
    size_t n = static_cast<size_t>(CharViewLength(*f.type));
    // Parts of length 3 and 4 take ABCDE as ABC and DE with two blanks. Once the text has run out,
    // the remaining parts get an empty text and become blank; substr would throw for a start past
    // the end.
    SetCharView(f, pos < text.size() ? text.substr(pos, n) : std::string());
    pos += n;
  }
}

}  // namespace abap
