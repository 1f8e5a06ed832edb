// The logon and log-off exports: argument checks around LogOn and LogOff.
#include "connection/logon.h"
#include "frame/export_guard.h"
#include "interface/exports.h"

using r3::ExtendableLogonOptions;
using r3::SapConnection;
using r3::ServerLogonRecord;

R3_EXPORT(SQLLogOnSQLServerWithExtendableOptions)(ServerLogonRecord* logon,
                                                  SapConnection** connection, char* password,
                                                  std::int32_t noDialog,
                                                  ExtendableLogonOptions* options,
                                                  char* errorText) {
  return r3::RunExportWithWaitCursor([&] {
    return r3::LogOn(logon, connection, password, static_cast<std::int16_t>(noDialog & 0xFFFF),
                     options, errorText);
  });
}

R3_EXPORT(SQLLogOnSQLServerVer16)(ServerLogonRecord* logon, SapConnection** connection,
                                  char* password, std::int32_t noDialog, char* errorText) {
  std::int16_t flag = static_cast<std::int16_t>(noDialog & 0xFFFF);
  ExtendableLogonOptions options{8, 0, 0, static_cast<std::uint16_t>(flag == 0 ? 1 : 0)};
  return SQLLogOnSQLServerWithExtendableOptions(logon, connection, password, noDialog, &options,
                                                errorText);
}

R3_EXPORT(SQLLogOffSQLServer)(SapConnection* connection, r3::R3Unused) {
  return r3::RunExportWithWaitCursor([&] { return r3::LogOff(connection); });
}
