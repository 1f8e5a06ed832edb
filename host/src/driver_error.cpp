#include "driver_error.h"

#include "text_encoding.h"

namespace host {
namespace {

const char* MeaningOf(std::int32_t result) {
  switch (result) {
    case 1: return "failed";
    case 2: return "out of memory or no link to the system";
    case 4: return "refused by the system's security check";
    case 6: return "cancelled";
    case 7: return "invalid argument or handle";
    case 8: return "not supported";
    case 12: return "logon failed or no connection";
    default: return "failed";
  }
}

std::string Describe(const std::string& step, std::int32_t result, const std::string& errorText) {
  std::string line = step + ": result " + std::to_string(result);
  std::string text = OneLine(Latin1ToUtf8(errorText));
  line += text.empty() ? std::string(" (") + MeaningOf(result) + ")" : ": " + text;
  return line;
}

}  // namespace

DriverError::DriverError(const std::string& step, std::int32_t result, const std::string& errorText)
    : std::runtime_error(Describe(step, result, errorText)), result_(result) {}

std::string OneLine(const std::string& text) {
  std::string out;
  std::string pending;  // a separator waiting for the next visible character
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      if (!out.empty()) pending = "; ";
      continue;
    }
    if (!pending.empty()) {
      if (c == ' ' || c == '\t') continue;
      if (out.back() != ':') out += pending;
      else out += ' ';
      pending.clear();
    }
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

void Check(const char* step, std::int32_t result, const char* errorText) {
  if (result != 0) throw DriverError(step, result, errorText != nullptr ? errorText : "");
}

}  // namespace host
