// The records keep their member order without alignment gaps also in a
// 64-bit build, where pointers are 8 bytes (the 32-bit offsets are checked
// where each record is defined).
#include "interface/exports.h"

namespace r3 {
namespace {

constexpr std::size_t P = sizeof(void*);

static_assert(sizeof(ServerLogonRecord) == 1026);
static_assert(sizeof(ExtendableLogonOptions) == 8);
static_assert(sizeof(TableListOptions) == 276);
static_assert(sizeof(JoinOptionRecord) == 257);
static_assert(sizeof(MemoRef) == 10);
static_assert(sizeof(FieldInfo) == 28 + 2 * P);
static_assert(offsetof(FieldInfo, description) == 28 + P);
static_assert(sizeof(DataFileInfo) == 14 + 2 * P);
static_assert(offsetof(DataFileInfo, fields) == 6 + P);
static_assert(sizeof(IndexInfo) == 28 + P);
static_assert(sizeof(IndexList) == 516 + P);
static_assert(sizeof(ValueRange) == 4 + 2 * P);
static_assert(offsetof(ValueRange, high) == 2 + P);
static_assert(sizeof(SelectionCondition) == 8 + 3 * P);
static_assert(sizeof(TableLink) == 44 + 2 * P);
static_assert(sizeof(IndexChoice) == 8 + P);
static_assert(sizeof(SqlTextRecord) == 2 + 8 * P);

}  // namespace
}  // namespace r3
