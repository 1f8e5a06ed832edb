// Reading one row of a query's program output into the value slots.
#include <cstring>

#include "interface/memo_ref.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "model/row_buffer.h"
#include "model/row_set.h"
#include "remote/program_output_reader.h"

namespace r3 {
namespace {

enum class SapKind { Numeric, Text, Other };

// The kind of every SAP type character, looked up once per value.
struct SapKinds {
  SapKind kinds[256];
  constexpr SapKinds() : kinds() {
    for (SapKind& kind : kinds) kind = SapKind::Other;
    for (unsigned char c : {'$', 'B', 'F', 'I', 'P', 'S', 'b', 'f', 'i', 'p', 's'}) kinds[c] = SapKind::Numeric;
    for (unsigned char c : {'C', 'D', 'N', 'T', 'c', 'd', 'n', 't'}) kinds[c] = SapKind::Text;
  }
};
constexpr SapKinds kSapKinds;

SapKind Classify(char sapType) { return kSapKinds.kinds[static_cast<unsigned char>(sapType)]; }

// Removes trailing blanks from text of length characters; answers the
// length left.
std::size_t TrimTrailingBlanks(char* text, std::size_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  return length;
}

// The server writes a negative packed number with its sign behind the
// digits (12.50-); the report engine's readers want it in front.
void MoveTrailingMinusToFront(char* text, std::size_t length) {
  if (length < 2 || text[length - 1] != '-') return;
  std::memmove(text + 1, text, length - 1);
  text[0] = '-';
}

}  // namespace

bool RowBuffer::FetchRow(QueryState& state) noexcept {
  ProgramOutputReader* reader = state.outputReader;
  // A run that failed left no reader: there is no row to read.
  if (reader == nullptr || slots_ == nullptr || columnCount_ == 0) return false;
  constexpr int kShortLimit = static_cast<int>(kSlotTextSize - 1);
  currentSlot_ = 0;
  for (std::uint32_t i = 0; i < columnCount_; ++i) {
    const FieldDescription& description = descriptions_[i];
    ValueSlot& slot = slots_[i];
    const SapKind kind = Classify(description.type);
    const bool isLong = description.length > kLongestShortValue && longValue_ != nullptr;
    if (kind == SapKind::Other) {
      // Read and dropped, so that the following columns stay aligned.
      if (!reader->ReadValue(nullptr, 0)) return false;
    } else if (isLong) {
      if (!reader->ReadValue(longValue_, static_cast<int>(longValueLimit_))) return false;
      MemoStore* store = i < state.memoSlotCount && state.memoStores != nullptr ? state.memoStores[i] : nullptr;
      if (store != nullptr) {
        // The value as received, blanks and all, with its NUL.
        const auto length = static_cast<std::uint32_t>(std::strlen(longValue_));
        std::uint32_t written = 0;
        std::uint32_t offset = 0;
        if (!store->Append(longValue_, length + 1u, &written, &offset)) {
          // A reference to nothing would deliver the text as empty.
          state.unstoredMemo = store;
          return false;
        }
        const MemoRef ref{static_cast<std::uint16_t>(i), written, offset};
        std::memcpy(slot.text, &ref, sizeof ref);
        slot.holdsMemoRef = 1;
        slot.isInline = 1;
      } else {
        // A long field delivered as a string has no store: its whole text
        // goes beside the slot, as far as the column allows.
        char* whole = longTexts_[i];
        std::size_t length = std::strlen(longValue_);
        const std::size_t room = LongValueRoom(description);
        if (length > room) length = room;
        std::memcpy(whole, longValue_, length);
        TrimTrailingBlanks(whole, length);
        slot.text[0] = '\0';
        slot.externalText = whole;
        slot.isInline = 0;
        slot.holdsMemoRef = 0;
      }
    } else {
      if (!reader->ReadValue(slot.text, kShortLimit)) return false;
      slot.holdsMemoRef = 0;
      const std::size_t length = TrimTrailingBlanks(slot.text, reader->LastLength());
      if (kind == SapKind::Numeric) MoveTrailingMinusToFront(slot.text, length);
    }
    ++currentSlot_;
  }
  return true;
}

RowBuffer* RowSet::CurrentRow(int fetchNext, QueryState& state) noexcept {
  if (fetchNext != 0 && !buffer_.FetchRow(state)) return nullptr;
  return &buffer_;
}

}  // namespace r3
