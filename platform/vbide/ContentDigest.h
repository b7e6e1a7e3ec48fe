#pragma once
// vbide::ContentDigest: what a file held, kept small: its size and the SHA-256 digest of its bytes.
//
// The dirty tests compare what a component or project would write with what its file held when last
// read or written. Keeping the digest instead of the bytes keeps a project's memory at one copy of
// its text; two different contents share a digest only by a collision of SHA-256.
#include <array>
#include <cstddef>
#include <string_view>

namespace vbide {

class ContentDigest {
public:
    // The digest of no bytes.
    ContentDigest() : ContentDigest(std::string_view()) {}
    explicit ContentDigest(std::string_view bytes);

    std::size_t Size() const noexcept { return m_size; }
    // True when the bytes are the ones digested (the size is compared first).
    bool Matches(std::string_view bytes) const;
    bool operator==(const ContentDigest&) const = default;

private:
    std::size_t m_size = 0;
    std::array<unsigned char, 32> m_sha256{};
};

} // namespace vbide
