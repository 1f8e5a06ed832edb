// Internal table bodies: flat lines as bytes in chunks, the others live.
#include "abap/table_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "abap/value.h"

namespace abap {
namespace {

// Where one elementary part of a flat line sits in its bytes.
struct FieldCodec {
  Kind kind;
  // Offsets count from the start of the whole line, even for parts of a nested structure.
  std::uint32_t offset;
  // Can differ from length: a b field has length 1 but takes 4 bytes here.
  std::uint32_t size;  // bytes in the line
  int length;          // the type's length
  int decimals;
};

// The byte layout of a flat line type: its elementary parts in order (a
// nested structure's parts where it stands). C N D T X keep their
// characters, I b s four bytes, F eight, P its packed digits.
struct LineLayout {
  std::vector<FieldCodec> fields;
  std::uint32_t stride = 0;
  bool flat = true;
};

void AddFields(const Type& t, LineLayout& layout) {
  auto add = [&](std::uint32_t size) {
    layout.fields.push_back({t.kind, layout.stride, size, t.length, t.decimals});
    layout.stride += size;
  };
  switch (t.kind) {
    case Kind::Struct:
      for (const Component& c : t.components) AddFields(*c.type, layout);
      return;
    case Kind::C: case Kind::N: case Kind::D: case Kind::T: case Kind::X: add(static_cast<std::uint32_t>(t.length)); return;
    case Kind::I: case Kind::Int1: case Kind::Int2: add(4); return;
    case Kind::F: add(8); return;
    case Kind::P: add(static_cast<std::uint32_t>(t.length)); return;
    // The walk goes on after such a part, so fields and stride mean something only while flat is
    // true.
    default: layout.flat = false; return;
  }
}

LineLayout LayoutOf(const Type& line) {
  LineLayout layout;
  AddFields(line, layout);
  // A stride of 0, as an empty structure gives, must not count as flat: Body divides by the stride
  // when flat is set.
  if (layout.stride == 0 || layout.stride > static_cast<std::uint32_t>(kMaxStructLength)) layout.flat = false;
  return layout;
}

// Packed digits: two a byte, the sign in the last half byte (C plus, D
// minus), as ABAP stores P.
bool PackDecimal(const Decimal& d, const FieldCodec& f, char* out) {
  // The bytes hold no scale. UnpackDecimal puts f.decimals back, so a number at another scale
  // would return with another value.
  if (d.Scale() != f.decimals) return false;
  std::string digits = d.DigitsAtScale();
  // A length of 3 has room for 5 digits: positive digits 1234 are padded to 01234 and stored as 01
  // 23 4C.
  size_t room = static_cast<size_t>(2 * f.length - 1);
  if (digits.size() > room) return false;
  std::string all(room - digits.size(), '0');
  all += digits;
  unsigned char* b = reinterpret_cast<unsigned char*>(out);
  for (int i = 0; i < f.length; ++i) {
    unsigned high = static_cast<unsigned>(all[static_cast<size_t>(2 * i)] - '0');
    unsigned low = i + 1 < f.length ? static_cast<unsigned>(all[static_cast<size_t>(2 * i + 1)] - '0')
                                     : (d.Negative() ? 0xDu : 0xCu);
    b[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

Decimal UnpackDecimal(const FieldCodec& f, const char* in) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(in);
  // The longest packed length, 16, yields 31 digits, which the 32 characters hold.
  char digits[2 * kMaxPackedLength];
  size_t n = 0;
  for (int i = 0; i < f.length; ++i) {
    digits[n++] = static_cast<char>('0' + (b[i] >> 4));
    if (i + 1 < f.length) digits[n++] = static_cast<char>('0' + (b[i] & 0xF));
  }
  // Only D means minus; a number with another sign half byte reads as not negative.
  bool negative = (b[f.length - 1] & 0xF) == 0xD;
  return Decimal::FromDigits(std::string_view(digits, n), f.decimals, negative);
}

// Writes the parts of v from field index k on; false when a value does not
// fit the layout (the line then stays live).
bool Freeze(const Value& v, const LineLayout& layout, size_t& k, char* out) {
  // k runs through the whole recursion and must meet the parts in the order AddFields listed them.
  // After a false return, out may be partly written, so the caller must not use those bytes.
  if (v.kind() == Kind::Struct) {
    if (v.fields.size() != v.Ty().components.size()) return false;
    for (const Value& f : v.fields) {
      if (!Freeze(f, layout, k, out)) return false;
    }
    return true;
  }
  if (k >= layout.fields.size()) return false;
  const FieldCodec& f = layout.fields[k++];
  // Checked for each part because assigning to a Value also takes over the source's type, so a
  // field may no longer have the type its structure declares.
  if (f.kind != v.kind() || f.length != v.Ty().length) return false;
  char* at = out + f.offset;
  switch (f.kind) {
    case Kind::C: case Kind::N: case Kind::D: case Kind::T: case Kind::X:
      // Thaw restores exactly f.size characters, so a text of another size could not be read back.
      if (v.Text().size() != f.size) return false;
      std::memcpy(at, v.Text().data(), f.size);
      return true;
    case Kind::I: case Kind::Int1: case Kind::Int2: {
      // Value holds integers in a long long but the line has four bytes; 2147483648 is refused
      // here and its line stays live.
      if (v.integer < -2147483648LL || v.integer > 2147483647LL) return false;
      std::int32_t i = static_cast<std::int32_t>(v.integer);
      std::memcpy(at, &i, 4);
      return true;
    }
    case Kind::F: std::memcpy(at, &v.real, 8); return true;
    case Kind::P: return f.decimals == v.Ty().decimals && PackDecimal(v.packed, f, at);
    default: return false;
  }
}

// Reverses Freeze. v must already have its fields in the layout's shape: they steer the walk, and
// k is not checked against the number of parts.
void Thaw(const char* in, const LineLayout& layout, size_t& k, Value& v) {
  if (v.kind() == Kind::Struct) {
    for (Value& f : v.fields) Thaw(in, layout, k, f);
    return;
  }
  const FieldCodec& f = layout.fields[k++];
  const char* at = in + f.offset;
  switch (f.kind) {
    case Kind::C: case Kind::N: case Kind::D: case Kind::T: case Kind::X: v.MutableText().assign(at, f.size); return;
    case Kind::I: case Kind::Int1: case Kind::Int2: {
      // Copied through a local because the packed offsets need not be aligned for an integer.
      std::int32_t i = 0;
      std::memcpy(&i, at, 4);
      v.integer = i;
      return;
    }
    case Kind::F: std::memcpy(&v.real, at, 8); return;
    case Kind::P: v.packed = UnpackDecimal(f, at); return;
    default: return;
  }
}

// Starts at 1, so a default LineId, whose body is 0, matches no table's line.
std::atomic<std::uint64_t> nextBody{1};

constexpr std::uint32_t kChunkBytes = 64 * 1024;

}  // namespace

struct TableRows::Body {
  std::uint64_t id = nextBody++;
  TypePtr line;  // the type the layout was made for
  LineLayout layout;
  // The first perChunk lines sit in first, which grows as lines come (a
  // small table stays small); further lines in chunks of perChunk lines.
  std::uint32_t perChunk = 1;
  std::vector<char> first;
  std::vector<std::unique_ptr<char[]>> chunks;
  // Only grows, once per inserted line, live or not, so a slot number stays unique within its
  // body.
  std::uint32_t slots = 0;               // slots handed out so far
  std::vector<std::uint32_t> order;      // the lines' slots, in table order
  // Looked up before the bytes: a slot with an entry here is read from it, whatever its bytes
  // hold.
  std::unordered_map<std::uint32_t, std::shared_ptr<Value>> live;
  std::size_t liveBytes = 0;

  // line must be declared before layout, since members are initialized in declaration order and
  // LayoutOf reads *line.
  explicit Body(TypePtr t) : line(std::move(t)), layout(LayoutOf(*line)) {
    // A stride of 100 gives 655 lines per chunk; a stride above kChunkBytes gives one.
    if (layout.flat) perChunk = std::max<std::uint32_t>(1, kChunkBytes / layout.stride);
  }

  char* Bytes(std::uint32_t slot) {
    if (slot < perChunk) return first.data() + static_cast<size_t>(slot) * layout.stride;
    return chunks[slot / perChunk - 1].get() + static_cast<size_t>(slot % perChunk) * layout.stride;
  }
  const char* Bytes(std::uint32_t slot) const { return const_cast<Body*>(this)->Bytes(slot); }

  std::uint32_t NewSlot(bool needsBytes) {
    std::uint32_t slot = slots++;
    if (!needsBytes) return slot;
    size_t chunkSize = static_cast<size_t>(perChunk) * layout.stride;
    if (slot < perChunk) {
      size_t need = (static_cast<size_t>(slot) + 1) * layout.stride;
      // Doubles the room but asks for no more than one chunk, the most that first has to hold.
      if (need > first.capacity()) first.reserve(std::min(chunkSize, std::max(need, 2 * first.capacity())));
      if (need > first.size()) first.resize(need);
    } else {
      while (chunks.size() < slot / perChunk) chunks.push_back(std::make_unique<char[]>(chunkSize));
    }
    return slot;
  }

  // Copies everything of other, under a new body id.
  void CopyFrom(const Body& other) {
    line = other.line;
    layout = other.layout;
    perChunk = other.perChunk;
    slots = other.slots;
    order = other.order;
    liveBytes = other.liveBytes;
    first = other.first;
    chunks.clear();
    size_t chunkSize = static_cast<size_t>(perChunk) * layout.stride;
    for (const auto& c : other.chunks) {
      auto copy = std::make_unique<char[]>(chunkSize);
      std::memcpy(copy.get(), c.get(), chunkSize);
      chunks.push_back(std::move(copy));
    }
    live.clear();
    // Each live line is cloned, so writing through a pointer pinned in one table does not change
    // the other.
    for (const auto& [slot, value] : other.live) live.emplace(slot, std::make_shared<Value>(*value));
  }
};

// These are defaulted here, where Body is complete, because unique_ptr needs the full type to
// delete it.
TableRows::TableRows() = default;
TableRows::~TableRows() = default;
TableRows::TableRows(TableRows&& other) noexcept = default;
TableRows& TableRows::operator=(TableRows&& other) noexcept = default;

TableRows::TableRows(const TableRows& other) {
  // A copy of an empty table gets no body, so its first Insert sets the line type anew.
  if (other.body_ && !other.body_->order.empty()) {
    body_ = std::make_unique<Body>(other.body_->line);
    body_->CopyFrom(*other.body_);
  }
}

TableRows& TableRows::operator=(const TableRows& other) {
  if (this == &other) return *this;
  // The copy is finished before the old body goes, so a failed allocation leaves this table as it
  // was, and other may even lie inside one of its lines.
  TableRows copy(other);
  *this = std::move(copy);
  return *this;
}

std::size_t TableRows::size() const { return body_ ? body_->order.size() : 0; }

// Lines pinned earlier live on through their shared pointers. The next Insert makes a body with a
// new id, so old LineIds match none of its lines.
void TableRows::clear() { body_.reset(); }

// As in Live, Pin and Read, i must be below size(); an empty table may have no body to look into.
TableRows::LineId TableRows::Id(std::size_t i) const { return LineId{body_->id, body_->order[i]}; }

std::shared_ptr<Value> TableRows::Live(std::size_t i) const {
  if (body_->live.empty()) return nullptr;
  auto it = body_->live.find(body_->order[i]);
  return it == body_->live.end() ? nullptr : it->second;
}

// The slot stays the same, so Id does not change. The old bytes remain but are no longer read,
// because Live finds the new entry first.
std::shared_ptr<Value> TableRows::Pin(std::size_t i) {
  if (std::shared_ptr<Value> v = Live(i)) return v;
  auto v = std::make_shared<Value>(body_->line);
  Read(i, *v);
  body_->live.emplace(body_->order[i], v);
  body_->liveBytes += v->Footprint();
  return v;
}

void TableRows::Read(std::size_t i, Value& line) const {
  if (std::shared_ptr<Value> v = Live(i)) {
    line = *v;
    return;
  }
  size_t k = 0;
  // With the same shape the bytes go straight into the caller's object, which keeps its own type.
  // Otherwise a value of the table's type is built and assigned, and line takes that type.
  if (line.type == body_->line || SameShape(*line.type, *body_->line)) {
    Thaw(body_->Bytes(body_->order[i]), body_->layout, k, line);
    return;
  }
  Value own(body_->line);
  Thaw(body_->Bytes(body_->order[i]), body_->layout, k, own);
  line = own;
}

void TableRows::Insert(std::size_t i, const Value& line) {
  // The first line inserted fixes the line type and byte layout for the body's lifetime.
  if (!body_) body_ = std::make_unique<Body>(line.type);
  Body& b = *body_;
  bool frozen = false;
  std::uint32_t slot = 0;
  if (b.layout.flat && SameShape(*b.line, line.Ty())) {
    slot = b.NewSlot(true);
    size_t k = 0;
    // Both tests are needed: the second makes sure that every part of the layout was written. If
    // either fails, the slot keeps its bytes but the live copy below stands for the line.
    frozen = Freeze(line, b.layout, k, b.Bytes(slot)) && k == b.layout.fields.size();
  } else {
    slot = b.NewSlot(false);
  }
  if (!frozen) {
    auto v = std::make_shared<Value>(line);
    b.liveBytes += v->Footprint();
    b.live.emplace(slot, std::move(v));
  }
  // Only four-byte slot numbers move when a line goes in the middle; the lines' bytes and ids stay
  // put. Coming last, it lists the slot only once its content is in place.
  b.order.insert(b.order.begin() + static_cast<std::ptrdiff_t>(i), slot);
}

std::size_t TableRows::Footprint() const {
  if (!body_) return 0;
  const Body& b = *body_;
  return sizeof(Body) + b.first.capacity() + b.chunks.size() * static_cast<size_t>(b.perChunk) * b.layout.stride +
         b.order.capacity() * sizeof(std::uint32_t) + b.live.size() * 48 + b.liveBytes;
}

}  // namespace abap
