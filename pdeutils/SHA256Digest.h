// The SHA-256 digest of a byte string (nettle), as the 32 raw bytes.
#pragma once

#include <cstddef>
#include <string>

std::string SHA256Digest(const void* data, size_t size);
