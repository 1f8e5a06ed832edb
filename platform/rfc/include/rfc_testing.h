/* Test hooks of the stand-in RFC library: faults a test arms for a coming
 * call, and counters it reads back. Not part of the RFC interface the driver
 * uses; only tests call these.
 *
 * "Call" means one RfcCall or RfcCallReceive on an open link, whatever the
 * function module (the RFCPING of a logon counts too). n counts from the
 * moment of arming: 1 is the next call. Each armed fault fires once. */
#ifndef R3_RFC_TESTING_H
#define R3_RFC_TESTING_H

#include "rfc_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Disarms every fault and sets the counters of links opened and calls made
 * to 0. Open links and live tables stay as they are. */
RFC_EXPORT void RFC_CALLCONV RfcTestReset(void);

/* The nth call fails with return code 1 and the link is dead afterwards:
 * every later call on it returns 1 until it is closed. */
RFC_EXPORT void RFC_CALLCONV RfcTestLoseLinkAtCall(unsigned int n);

/* The nth call ends with return code 2 and the given exception name (copied;
 * at most 127 characters) without running the function module. */
RFC_EXPORT void RFC_CALLCONV RfcTestRaiseAtCall(unsigned int n, const char* exception);

/* The nth call ends with return code 3 (a system exception) and the
 * exception SYSTEM_FAILURE without running the function module; the link
 * stays usable. */
RFC_EXPORT void RFC_CALLCONV RfcTestSystemFailureAtCall(unsigned int n);

/* The nth call, when its function module succeeds, hands back output in
 * place of the KVR_DATA table the module filled, as a transfer that cut or
 * changed the output would: one line per text up to each "\n" (copied), cut
 * or blank-padded to the table's line length. */
RFC_EXPORT void RFC_CALLCONV RfcTestReplaceOutputAtCall(unsigned int n, const char* output);

/* The nth ItCreate from now returns null. */
RFC_EXPORT void RFC_CALLCONV RfcTestFailItCreate(unsigned int n);

/* The nth RfcOpen from now returns no handle, as if the host did not answer. */
RFC_EXPORT void RFC_CALLCONV RfcTestRefuseOpen(unsigned int n);

/* Links opened successfully since the last reset. */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestLinksOpened(void);
/* Calls made on open links since the last reset. */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestCallsMade(void);
/* ItCreate calls and RfcOpen attempts since the last reset, failed ones
 * included. */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestItCreatesMade(void);
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestOpensTried(void);
/* Links open now (opened and not yet closed; a lost link stays open until
 * RfcClose). */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestOpenLinks(void);
/* Internal tables created and not yet deleted. */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestLiveTables(void);

/* Programs sent to Z_KVR_FETCH_DATA since the last reset, in this process
 * (natively; the Windows library records none). */
RFC_EXPORT unsigned int RFC_CALLCONV RfcTestProgramsSent(void);
/* Copies source line `line` of sent program `program` (both from 0, the
 * oldest program first) as the 72 characters the system received and a NUL
 * into dest (73 bytes) and returns 1; returns 0 when there is no such line
 * (only the 64 newest programs are kept). */
RFC_EXPORT int RFC_CALLCONV RfcTestProgramLine(unsigned int program, unsigned int line, char* dest);

#ifdef __cplusplus
}
#endif

#endif /* R3_RFC_TESTING_H */
