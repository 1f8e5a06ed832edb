// What the link's records share on both sides of the link protocol: a
// password never stays behind in freed memory.
#include "system_link.h"

namespace rfcsim {

LogonRequest::~LogonRequest() { WipeSecret(password); }

void WipeSecret(std::string& secret) {
  volatile char* characters = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) characters[i] = '\0';
  secret.clear();
}

}  // namespace rfcsim
