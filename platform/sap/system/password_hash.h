// Salted password hashes (PBKDF2 with HMAC-SHA-256, from OpenSSL). The
// system file keeps only salt, iteration count and hash, never a password.
#pragma once

#include <string>

namespace r3sim {

struct PasswordHash {
  std::string salt;  // raw bytes
  int iterations = 0;
  std::string hash;  // raw bytes
};

constexpr int kPasswordIterations = 20000;

// A fresh random salt of 16 bytes from OpenSSL's generator.
std::string RandomSalt();

// A salt derived from a seed with SHA-256: for the demo system only, whose
// file must come out the same on every build (its passwords are published
// in the README anyway).
std::string DerivedSalt(const std::string& seed);

PasswordHash HashPassword(const std::string& password, const std::string& salt,
                          int iterations = kPasswordIterations);

// Compares in constant time.
bool VerifyPassword(const std::string& password, const PasswordHash& stored);

}  // namespace r3sim
