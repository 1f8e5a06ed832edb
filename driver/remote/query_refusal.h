// QueryRefused: what the query generators throw when the query they are given
// would make a program that does something else than the query asks (a name
// that is not the data file's, a reference outside the query, a value that
// cannot stand in one source line). The query export turns it into kFailed
// with the message as error text; nothing is sent.
#pragma once

#include <exception>

#include "interface/result_codes.h"

namespace r3 {

class QueryRefused : public std::exception {
 public:
  // printf-style message, cut to what an error text holds.
  explicit QueryRefused(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_; }

 private:
  char message_[kErrorTextSize];
};

// Copies the refusal's message into errorText (kErrorTextSize bytes; may be
// null).
void CopyRefusal(const QueryRefused& refusal, char* errorText) noexcept;

// Called inside a catch block of a generator: the result code of the
// exception being handled. A refusal gives kFailed with its message in
// errorText, a lack of memory kOutOfMemory; any other exception goes on.
[[nodiscard]] Result GeneratorFailureCode(char* errorText);

}  // namespace r3
