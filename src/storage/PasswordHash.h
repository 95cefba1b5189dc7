#pragma once
// Salted password hashes for the calibration password: PBKDF2-HMAC-SHA256 (OpenSSL
// libcrypto), kept as one text
//     "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
// so that a reader can tell it from a clear-text password of an older settings file.
#include "platform/Types.h"

#include <string>
#include <vector>

constexpr const char* PASSWORD_HASH_MARKER = "$pbkdf2-sha256$";
constexpr int PASSWORD_HASH_ITERATIONS = 100000;
constexpr int PASSWORD_SALT_BYTES = 16;
constexpr int PASSWORD_HASH_BYTES = 32;
// Bounds a stored hash must keep to be taken: a damaged or hostile file cannot make a check
// run for more than about a second (the program writes 100,000 iterations).
constexpr int PASSWORD_HASH_MIN_ITERATIONS = 1;
constexpr int PASSWORD_HASH_MAX_ITERATIONS = 1000000;
constexpr int PASSWORD_SALT_MIN_BYTES = 8;
constexpr int PASSWORD_SALT_MAX_BYTES = 64;

// The hash text of password with a fresh random salt; "" when no random salt could be had.
std::string HashPassword(const std::string& password);
// The hash text with the given salt and iteration count; "" when the salt or count is
// outside the bounds above.
std::string HashPassword(const std::string& password, const std::vector<BYTE>& salt, int iterations);

// TRUE when stored begins with the marker (it is meant as a hash, well formed or not).
BOOL IsPasswordHash(const std::string& stored);
// TRUE when stored is a hash text that VerifyPassword can check.
BOOL IsWellFormedPasswordHash(const std::string& stored);

// TRUE when typed matches stored: a hash text is checked by hashing typed with its salt
// and count, anything else is taken as a clear-text password of an older file and
// compared exactly. Both comparisons take constant time. A malformed hash matches nothing.
BOOL VerifyPassword(const std::string& typed, const std::string& stored);
