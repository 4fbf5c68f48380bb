/*
 * Hashes the bytes in one pass with Nettle, then writes each digest byte as two hex digits.
 */
#include "records/sha256.h"

#include <nettle/sha2.h>

namespace nv::records {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), bytes.data());
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) {
        // High four bits first, then the low four.
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

} // namespace nv::records
