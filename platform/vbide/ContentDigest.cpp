#include "platform/vbide/ContentDigest.h"

// The low-level calls are deprecated in OpenSSL 3 in favour of EVP, but EVP's first digest loads the
// provider machinery, which costs a program that only digests its files about 2 MB of resident
// memory and a few milliseconds at start-up. These compute the same SHA-256.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <stdexcept>

namespace vbide {

ContentDigest::ContentDigest(std::string_view bytes) : m_size(bytes.size()) {
    static_assert(SHA256_DIGEST_LENGTH == std::tuple_size_v<decltype(m_sha256)>);
    SHA256_CTX context;
    if (SHA256_Init(&context) != 1 || SHA256_Update(&context, bytes.data(), bytes.size()) != 1 ||
        SHA256_Final(m_sha256.data(), &context) != 1)
        throw std::runtime_error("content digest: OpenSSL failed");
}

bool ContentDigest::Matches(std::string_view bytes) const {
    return bytes.size() == m_size && ContentDigest(bytes) == *this;
}

} // namespace vbide
