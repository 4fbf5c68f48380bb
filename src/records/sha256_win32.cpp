/*
 * Gives the same result as the Nettle version through Windows CNG. Any failing BCrypt call gives
 * an empty string instead of a hash.
 */
#include "records/sha256.h"

#include <windows.h>
#include <bcrypt.h>

namespace nv::records {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    std::uint8_t digest[32] = {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return {};
    // && stops at the first failing call and skips the later ones.
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
                BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0) == 0 &&
                BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    // A hash object exists only if BCryptCreateHash succeeded; the provider is closed either way.
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!done) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

} // namespace nv::records
