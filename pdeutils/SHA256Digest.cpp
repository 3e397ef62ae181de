/*
 * Hashes size bytes at data in one pass with nettle and returns the 32-byte binary digest, not hex
 * text.
 */
#include "pdeutils/SHA256Digest.h"

#include <nettle/sha2.h>

std::string SHA256Digest(const void* data, size_t size) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, static_cast<const uint8_t*>(data));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}
