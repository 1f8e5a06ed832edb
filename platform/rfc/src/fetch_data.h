// Z_KVR_FETCH_DATA, the server side of every generated program: compile the
// source lines of KVR_GETDATA_SOURCE, run the form getdata and hand back in
// KVR_DATA the lines it left in datatab.
#pragma once

#include "native_seams.h"
#include "system_link.h"

namespace rfcsim {

inline constexpr const char* kFetchModule = "Z_KVR_FETCH_DATA";
inline constexpr const char* kSourceTable = "KVR_GETDATA_SOURCE";
inline constexpr const char* kDataTable = "KVR_DATA";
inline constexpr std::size_t kSourceLineLength = 72;
inline constexpr std::size_t kDataLineLength = 1024;

// The temporary subroutine pools one internal session (here: one link) has
// generated; a real system allows 36 in a session.
class SubroutinePools {
 public:
  static constexpr int kMost = 36;
  bool Full() const { return generated_ >= kMost; }
  void Generated() { ++generated_; }

 private:
  int generated_ = 0;
};

// Every program that compiles is one more pool of the link's session; with
// 36 generated, the next call ends in the runtime error
// GENERATE_SUBPOOL_DIR_FULL without running its program.
//
// How the outcome of a run reaches the caller:
// - success: return code 0, KVR_DATA holds datatab's lines;
// - a program that does not compile: exception SYNTAX_ERROR (return code 2)
//   with the compiler's message, which names the line;
// - a runtime error: like a short dump in a real system, a system failure
//   (return code 3, exception SYSTEM_FAILURE) whose message names the line,
//   and the system ends the session, so the link is dead afterwards;
// - RAISE in the program: that exception's name (return code 2).
ModuleReply FetchData(const ModuleRequest& request, const abap::Session& session,
                      abap::SystemServices* services, const testing::GetdataRunner& runner,
                      SubroutinePools& pools);

}  // namespace rfcsim
