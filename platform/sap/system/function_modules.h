// The function modules the stand-in system implements for CALL FUNCTION:
// RFC_GET_STRUCTURE_DEFINITION and the customer module Z_QDL_CHECK_TABSEC.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "abap/system_services.h"
#include "sqlite_db.h"

namespace r3sim {

using StructureLookup = std::function<std::optional<abap::DictStructure>(const std::string&)>;

// TABNAME in; TABLENGTH and the table FIELDS (lines of RFC_FIELDS) out;
// exception TABLE_NOT_ACTIVE for an unknown or inactive name.
abap::FunctionResult GetStructureDefinition(const abap::FunctionCall& call, const StructureLookup& lookup);

// QDTABNAME in; exception KVR_SECURITY_ERROR when SIM_TABSEC_DENY refuses
// the table to the caller's user in the caller's client.
abap::FunctionResult CheckTableSecurity(Database& db, const abap::Session& session,
                                        const abap::FunctionCall& call);

}  // namespace r3sim
