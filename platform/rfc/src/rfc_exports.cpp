// The exported C functions of the RFC library: each checks its arguments,
// calls the layer that does the work and turns any C++ exception into the
// function's failure value, so that nothing but a return code leaves.
#include <new>

#include "internal_tables.h"
#include "last_error.h"
#include "faults.h"
#include "links.h"

namespace {

// Runs work(); an exception becomes failure with the thread's last error set.
template <typename Result, typename Work>
Result Guarded(Result failure, Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    rfcsim::SetLastError(rfcsim::kKeyMemory, "The RFC library ran out of memory");
  } catch (...) {
    rfcsim::SetLastError(rfcsim::kKeyProgram, "Internal error in the RFC library");
  }
  return failure;
}

}  // namespace

extern "C" {

RFC_HANDLE RFC_CALLCONV RfcOpen(RFC_OPTIONS* options) {
  return Guarded(RFC_HANDLE_NULL, [&] { return rfcsim::OpenLink(options); });
}

void RFC_CALLCONV RfcClose(RFC_HANDLE handle) {
  Guarded(0, [&] {
    rfcsim::CloseLink(handle);
    return 0;
  });
}

RFC_RC RFC_CALLCONV RfcCall(RFC_HANDLE handle, const char* function, RFC_PARAMETER* exporting,
                            RFC_TABLE* tables) {
  (void)exporting;  // no module of this library takes scalar parameters
  return Guarded(RFC_FAILURE, [&] { return rfcsim::SendCall(handle, function, tables); });
}

RFC_RC RFC_CALLCONV RfcReceive(RFC_HANDLE handle, RFC_PARAMETER* importing, RFC_TABLE* tables,
                               char** exception) {
  (void)importing;
  return Guarded(RFC_FAILURE, [&] { return rfcsim::ReceiveReply(handle, tables, exception); });
}

RFC_RC RFC_CALLCONV RfcCallReceive(RFC_HANDLE handle, const char* function,
                                   RFC_PARAMETER* exporting, RFC_PARAMETER* importing,
                                   RFC_TABLE* tables, char** exception) {
  if (exception != nullptr) *exception = rfcsim::HandOutException("");
  RFC_RC rc = RfcCall(handle, function, exporting, tables);
  if (rc != RFC_OK) return rc;
  return RfcReceive(handle, importing, tables, exception);
}

int RFC_CALLCONV RfcLastError(RFC_ERROR_INFO* info) {
  if (info == nullptr) return 1;
  return rfcsim::CopyLastError(*info) ? 0 : 1;
}

ITAB_H RFC_CALLCONV ItCreate(const char* name, unsigned int leng, unsigned int occurs,
                             unsigned int memo) {
  (void)occurs;
  (void)memo;
  return Guarded(ITAB_NULL, [&] {
    if (leng == 0) {
      rfcsim::SetLastError(rfcsim::kKeyProgram, "ItCreate needs a line length above 0");
      return ITAB_NULL;
    }
    if (rfcsim::NextItCreateFails()) {
      rfcsim::SetLastError(rfcsim::kKeyMemory, "No storage for internal table");
      return ITAB_NULL;
    }
    return rfcsim::CreateTable(name, leng);
  });
}

void* RFC_CALLCONV ItAppLine(ITAB_H table) {
  return Guarded<void*>(nullptr, [&] {
    return rfcsim::WithTable<void*>(table, nullptr,
                                    [](rfcsim::InternalTable& t) { return t.AppendLine(); });
  });
}

void* RFC_CALLCONV ItGetLine(ITAB_H table, unsigned int line) {
  return rfcsim::WithTable<void*>(table, nullptr,
                                  [&](rfcsim::InternalTable& t) { return t.Line(line); });
}

unsigned int RFC_CALLCONV ItFill(ITAB_H table) {
  return rfcsim::WithTable<unsigned>(
      table, 0u, [](rfcsim::InternalTable& t) { return static_cast<unsigned>(t.LineCount()); });
}

unsigned int RFC_CALLCONV ItLeng(ITAB_H table) {
  return rfcsim::WithTable<unsigned>(
      table, 0u, [](rfcsim::InternalTable& t) { return static_cast<unsigned>(t.LineLength()); });
}

int RFC_CALLCONV ItFree(ITAB_H table) {
  return rfcsim::WithTable<int>(table, 1, [](rfcsim::InternalTable& t) {
    t.Clear();
    return 0;
  });
}

int RFC_CALLCONV ItDelete(ITAB_H table) { return rfcsim::DeleteTable(table) ? 0 : 1; }

}  // extern "C"
