// PBKDF2 password hashing over OpenSSL.
#include "password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace r3sim {

std::string RandomSalt() {
  std::string salt(16, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("no random bytes for a password salt");
  }
  return salt;
}

std::string DerivedSalt(const std::string& seed) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(seed.data(), seed.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 16) {
    throw std::runtime_error("cannot derive a salt");
  }
  return std::string(reinterpret_cast<const char*>(digest), 16);
}

PasswordHash HashPassword(const std::string& password, const std::string& salt, int iterations) {
  PasswordHash out;
  out.salt = salt;
  out.iterations = iterations;
  out.hash.assign(32, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.hash.size()),
                        reinterpret_cast<unsigned char*>(out.hash.data())) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return out;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored) {
  if (stored.iterations <= 0 || stored.hash.size() != 32) return false;
  PasswordHash candidate = HashPassword(password, stored.salt, stored.iterations);
  return CRYPTO_memcmp(candidate.hash.data(), stored.hash.data(), stored.hash.size()) == 0;
}

}  // namespace r3sim
