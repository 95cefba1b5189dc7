/*
 * Turns passwords into salted hash texts and checks typed passwords against stored ones. Both
 * HashPassword forms end in Derive and build a text that Parse can take apart again, since the two
 * sides apply the same limits to salt and iteration count. VerifyPassword chooses its path by the
 * marker alone: marked text is derived again with its own salt and count, other text is compared
 * through digests. No state is kept between calls.
 */
#include "storage/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace {

struct ParsedHash {
    int Iterations = 0;
    std::vector<BYTE> Salt;
    std::vector<BYTE> Hash;
};

// High half of the byte first, two lower-case digits each: 0x3A becomes "3a".
std::string ToHex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (BYTE b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// All or nothing: an odd length or one bad digit refuses the whole text. An empty text gives an
// empty vector, not a failure, so Parse has to check the lengths itself.
std::optional<std::vector<BYTE>> FromHex(const std::string& text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<BYTE>((hi << 4) | lo));
    }
    return out;
}

bool Derive(const std::string& password, const std::vector<BYTE>& salt, int iterations, std::vector<BYTE>& out)
{
    // The buffer must have its full size before the call, because OpenSSL writes
    // PASSWORD_HASH_BYTES bytes straight into it.
    out.assign(PASSWORD_HASH_BYTES, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), PASSWORD_HASH_BYTES,
                             out.data()) == 1;
}

std::optional<ParsedHash> Parse(const std::string& stored)
{
    const std::size_t markerLength = std::strlen(PASSWORD_HASH_MARKER);
    // A text shorter than the marker compares as different, so it needs no length test of its own.
    if (stored.compare(0, markerLength, PASSWORD_HASH_MARKER) != 0)
        return std::nullopt;
    const std::size_t countEnd = stored.find('$', markerLength);
    if (countEnd == std::string::npos)
        return std::nullopt;
    const std::size_t saltEnd = stored.find('$', countEnd + 1);
    if (saltEnd == std::string::npos)
        return std::nullopt;

    ParsedHash parsed;
    const char* first = stored.data() + markerLength;
    const char* last = stored.data() + countEnd;
    const auto [end, ec] = std::from_chars(first, last, parsed.Iterations);
    // The count must fill the whole space between the two "$" signs: an empty count, "100x" or a
    // number too large for an int is refused.
    if (first == last || ec != std::errc() || end != last)
        return std::nullopt;
    if (parsed.Iterations < PASSWORD_HASH_MIN_ITERATIONS || parsed.Iterations > PASSWORD_HASH_MAX_ITERATIONS)
        return std::nullopt;

    // The marker is 15 characters long, so with the count "1000" countEnd is 19, a 16-byte salt
    // takes positions 20 to 51 and saltEnd is 52. A further "$" would land in the hash part, where
    // FromHex refuses it.
    auto salt = FromHex(stored.substr(countEnd + 1, saltEnd - countEnd - 1));
    auto hash = FromHex(stored.substr(saltEnd + 1));
    if (!salt || !hash)
        return std::nullopt;
    // The exact hash size matters to VerifyPassword, which compares as many bytes as Derive
    // produced.
    if (salt->size() < static_cast<std::size_t>(PASSWORD_SALT_MIN_BYTES) ||
        salt->size() > static_cast<std::size_t>(PASSWORD_SALT_MAX_BYTES) ||
        hash->size() != static_cast<std::size_t>(PASSWORD_HASH_BYTES))
        return std::nullopt;
    parsed.Salt = std::move(*salt);
    parsed.Hash = std::move(*hash);
    return parsed;
}

}  // namespace

std::string HashPassword(const std::string& password, const std::vector<BYTE>& salt, int iterations)
{
    // Checked before deriving, so that no text is produced which Parse would later refuse. Callers
    // must treat the empty result as a failure.
    if (iterations < PASSWORD_HASH_MIN_ITERATIONS || iterations > PASSWORD_HASH_MAX_ITERATIONS ||
        salt.size() < static_cast<std::size_t>(PASSWORD_SALT_MIN_BYTES) ||
        salt.size() > static_cast<std::size_t>(PASSWORD_SALT_MAX_BYTES))
        return {};
    std::vector<BYTE> hash;
    if (!Derive(password, salt, iterations, hash))
        return {};
    return std::string(PASSWORD_HASH_MARKER) + std::to_string(iterations) + "$" + ToHex(salt) + "$" + ToHex(hash);
}

// Each call draws its own salt, so hashing one password twice gives different texts; they can be
// checked only through VerifyPassword, not by comparing texts.
std::string HashPassword(const std::string& password)
{
    std::vector<BYTE> salt(PASSWORD_SALT_BYTES);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return {};
    return HashPassword(password, salt, PASSWORD_HASH_ITERATIONS);
}

BOOL IsPasswordHash(const std::string& stored)
{
    return stored.compare(0, std::strlen(PASSWORD_HASH_MARKER), PASSWORD_HASH_MARKER) == 0;
}

BOOL IsWellFormedPasswordHash(const std::string& stored)
{
    return Parse(stored).has_value();
}

BOOL VerifyPassword(const std::string& typed, const std::string& stored)
{
    if (IsPasswordHash(stored)) {
        const auto parsed = Parse(stored);
        // A text with the marker never falls back to the clear-text comparison, even when it is
        // malformed.
        if (!parsed)
            return FALSE;
        std::vector<BYTE> hash;
        if (!Derive(typed, parsed->Salt, parsed->Iterations, hash))
            return FALSE;
        return CRYPTO_memcmp(hash.data(), parsed->Hash.data(), hash.size()) == 0;
    }
    // A clear-text password of an older file: compare digests of equal length, so the
    // time taken says nothing about where the texts differ.
    unsigned char a[EVP_MAX_MD_SIZE];
    unsigned char b[EVP_MAX_MD_SIZE];
    unsigned int aLength = 0;
    unsigned int bLength = 0;
    if (EVP_Digest(typed.data(), typed.size(), a, &aLength, EVP_sha256(), nullptr) != 1 ||
        EVP_Digest(stored.data(), stored.size(), b, &bLength, EVP_sha256(), nullptr) != 1 || aLength != bLength)
        return FALSE;
    return CRYPTO_memcmp(a, b, aLength) == 0;
}
