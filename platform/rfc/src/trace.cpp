// Writing the call trace. Several processes may trace into one folder (tests
// run in parallel), so a number is taken by creating its program file
// exclusively; a taken number moves on to the next.
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace rfcsim {
namespace {

std::mutex traceMutex;
unsigned nextNumber = 1;

std::string WithoutTrailingBlanks(const std::string& line) {
  std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::string FileName(const std::string& folder, unsigned number, const char* suffix) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04u", number);
  return folder + "/" + digits + suffix;
}

void WriteLines(std::FILE* file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string text = WithoutTrailingBlanks(line);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
  }
}

std::string FailureLine(const ModuleReply& reply) {
  const char* kind = reply.rc == RFC_EXCEPTION ? "EXCEPTION" : "SYSTEM_EXCEPTION";
  return std::string("*** ") + kind + " " + reply.exception + ": " + reply.errorMessage;
}

}  // namespace

void TraceFetchCall(const std::vector<std::string>& program, const ModuleReply& reply) {
  const char* folder = std::getenv("R3SIM_TRACE");
  if (folder == nullptr || *folder == '\0') return;
  std::lock_guard lock(traceMutex);
  std::FILE* programFile = nullptr;
  unsigned number = nextNumber;
  for (int attempt = 0; attempt < 100000; ++attempt, ++number) {
    programFile = std::fopen(FileName(folder, number, "-program.abap").c_str(), "wx");
    if (programFile != nullptr) break;
    if (errno != EEXIST) return;  // no folder, no rights: no trace
  }
  if (programFile == nullptr) return;
  nextNumber = number + 1;
  WriteLines(programFile, program);
  std::fclose(programFile);

  std::FILE* outputFile = std::fopen(FileName(folder, number, "-output.txt").c_str(), "w");
  if (outputFile == nullptr) return;
  if (reply.rc == RFC_OK) {
    auto found = reply.tables.find("KVR_DATA");
    if (found != reply.tables.end()) WriteLines(outputFile, found->second);
  } else {
    WriteLines(outputFile, {FailureLine(reply)});
  }
  std::fclose(outputFile);
}

}  // namespace rfcsim
