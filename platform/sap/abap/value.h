// Data objects: one Value per field, structure or internal table, holding
// its content in the form of its type.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abap/decimal.h"
#include "abap/table_rows.h"
#include "abap/types.h"

namespace abap {

struct Value {
  TypePtr type;
  long long integer = 0;   // I b s
  double real = 0.0;       // F
  Decimal packed;          // P, at the type's scale
  std::vector<Value> fields;                  // Struct
  TableRows rows;            // Table body

  // A data object of type t with its start value (initial value, or the
  // literal of an anonymous component).
  explicit Value(TypePtr t);
  Value(const Value& other);             // deep: rows are copied, not shared
  Value& operator=(const Value& other);  // deep, takes other's type
  Value(Value&&) noexcept = default;
  Value& operator=(Value&&) noexcept = default;
  ~Value() = default;

  const Type& Ty() const { return *type; }
  Kind kind() const { return type->kind; }
  // CLEAR: the type's initial value (anonymous components become blank).
  void Clear();
  // Back to the start value a new data object of its type has.
  void Restart();
  // Approximate bytes held, for the run's memory budget.
  size_t Footprint() const;

  // The text of C N D T (exactly length characters), X (length bytes) and
  // strings. Long text fields are mostly blank, so the value remembers where
  // its blank tail begins, at the latest: every change through MutableText
  // forgets it, and TrimmedSize finds it again once.
  const std::string& Text() const { return text_; }
  std::string& MutableText() {
    blankFrom_ = kUnknownTail;
    return text_;
  }
  // The text's length without its trailing blanks.
  size_t TrimmedSize() const {
    size_t from = BlankFrom();
    if (from == 0 || text_[from - 1] != ' ') {
      blankFrom_ = from;
      return from;
    }
    return ScanTrimmedSize();
  }
  // For writers that keep the tail in mind: every character of the text
  // from `from` on is a blank.
  void NoteBlankFrom(size_t from) { blankFrom_ = from; }
  // A fixed-length text (C) takes content, left-justified, cut or padded
  // with blanks; only what its old content covered is blanked.
  void PutLeftJustified(std::string_view content);
  // The same, right-justified; content is no longer than the text.
  void PutRightJustified(std::string_view content);
  // The text's characters from this one on are blanks (the text's size
  // when that is not known).
  size_t BlankFrom() const { return blankFrom_ < text_.size() ? blankFrom_ : text_.size(); }

 private:
  size_t ScanTrimmedSize() const;
  static constexpr size_t kUnknownTail = static_cast<size_t>(-1);
  std::string text_;
  mutable size_t blankFrom_ = kUnknownTail;
};

// Room for a temporary data object that an expression may need: unlike an
// empty std::optional it costs nothing until a value is put there.
class TempValue {
 public:
  TempValue() {}
  ~TempValue() { Reset(); }
  TempValue(const TempValue&) = delete;
  TempValue& operator=(const TempValue&) = delete;

  template <typename... Args>
  Value& emplace(Args&&... args) {
    Reset();
    Value* v = new (storage_) Value(std::forward<Args>(args)...);
    full_ = true;
    return *v;
  }
  explicit operator bool() const { return full_; }
  Value& operator*() { return *Get(); }
  const Value& operator*() const { return *Get(); }
  Value* operator->() { return Get(); }

 private:
  Value* Get() { return std::launder(reinterpret_cast<Value*>(storage_)); }
  const Value* Get() const { return std::launder(reinterpret_cast<const Value*>(storage_)); }
  void Reset() {
    if (full_) Get()->~Value();
    full_ = false;
  }

  alignas(Value) unsigned char storage_[sizeof(Value)];
  bool full_ = false;
};

// The characters of a flat character-like structure or field, one part
// after the other.
std::string CharView(const Value& v);
// Fills a flat character-like structure or field from text, left-justified
// and padded with blanks.
void SetCharView(Value& v, const std::string& text);

}  // namespace abap
