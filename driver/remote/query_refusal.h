// QueryRefused: what the query generators throw when the query they are given
// would make a program that does something else than the query asks (a name
// that is not the data file's, a reference outside the query, a value that
// cannot stand in one source line). The query export turns it into result 1
// with the message as error text; nothing is sent.
#pragma once

#include <exception>

namespace r3 {

class QueryRefused : public std::exception {
 public:
  // printf-style message, cut to 254 characters.
  explicit QueryRefused(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_; }

 private:
  char message_[255];
};

// Copies the refusal's message into errorText (255 bytes; may be null).
void CopyRefusal(const QueryRefused& refusal, char* errorText) noexcept;

// Called inside a catch block of a generator: the result code of the
// exception being handled. A refusal gives 1 with its message in errorText,
// a lack of memory 2; any other exception goes on.
int GeneratorFailureCode(char* errorText);

}  // namespace r3
