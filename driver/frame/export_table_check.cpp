// Every export's declaration takes the argument slots that r3driver.def
// gives it; a signature and the .def file cannot drift apart unnoticed.
#include "export_table.h"
#include "interface/exports.h"

namespace {

// The calling convention is part of the pointer type, so that the 32-bit
// build deduces its stdcall functions too.
template <class Result, class... Arguments>
constexpr int ArgumentSlots(Result(R3_EXPORT_CALL*)(Arguments...)) {
  return sizeof...(Arguments);
}

#define R3_CHECK_SLOTS(name, ordinal, slots) \
  static_assert(ArgumentSlots(&name) == slots, \
                #name ": the declaration's argument slots differ from r3driver.def");
R3_EXPORT_TABLE(R3_CHECK_SLOTS)
#undef R3_CHECK_SLOTS

}  // namespace
