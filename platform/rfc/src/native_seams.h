// Seams of the native library for tests that run it without a system
// database or without the ABAP runtime: a system double and a stand-in for
// the getdata runner. Reached only by linking rfc32_static.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "abap/getdata_runner.h"
#include "system/sap_system.h"

namespace rfcsim::testing {

using SystemOpener =
    std::function<std::unique_ptr<r3sim::SapSystem>(const std::string& path, std::string& error)>;
using GetdataRunner = std::function<abap::GetdataOutcome(
    const std::vector<std::string>& source, const abap::Session& session,
    abap::SystemServices* services)>;

// An empty function restores the real one.
void SetSystemOpener(SystemOpener opener);
void SetGetdataRunner(GetdataRunner runner);

}  // namespace rfcsim::testing
