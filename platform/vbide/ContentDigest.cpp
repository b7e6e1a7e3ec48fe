#include "platform/vbide/ContentDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vbide {

ContentDigest::ContentDigest(std::string_view bytes) : m_size(bytes.size()) {
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), m_sha256.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != m_sha256.size())
        throw std::runtime_error("content digest: OpenSSL failed");
}

bool ContentDigest::Matches(std::string_view bytes) const {
    return bytes.size() == m_size && ContentDigest(bytes) == *this;
}

} // namespace vbide
