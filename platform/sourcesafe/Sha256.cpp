/*
 * Implements SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256 in plain C++. Hasher buffers input into
 * 64-byte blocks and compresses each block as it fills; Finish pads the input and emits the
 * digest. Hmac keeps two Hashers already fed with the padded key and copies them for each message
 * instead of finishing them. Pbkdf2Sha256 builds one Hmac from the password and reuses it for
 * every iteration of every output block.
 */
#include "platform/sourcesafe/Sha256.h"

#include <algorithm>
#include <stdexcept>

namespace sourcesafe {
namespace {

// One constant per round of Compress, indexed by the round number.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n is always between 2 and 25 here, so neither shift is by 0 or by 32.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

class Hasher {
public:
    void Update(std::string_view data) {
        for (char c : data) {
            // m_used counts the bytes in the current block and is below 64 whenever Update
            // returns.
            m_block[m_used++] = static_cast<std::uint8_t>(c);
            if (m_used == 64) {
                Compress();
                m_used = 0;
            }
        }
        // m_length counts message bytes, not blocks; Finish turns it into the bit length.
        m_length += data.size();
    }

    Digest Finish() {
        const std::uint64_t bits = m_length * 8;
        m_block[m_used++] = 0x80;
        // If the 0x80 marker leaves fewer than 8 bytes for the length, this block is zero-filled
        // and compressed, and the length goes into a fresh block. With 55 bytes the marker makes
        // 56, so one block suffices; with 56 bytes it makes 57, so two blocks are compressed.
        if (m_used > 56) {
            while (m_used < 64)
                m_block[m_used++] = 0;
            Compress();
            m_used = 0;
        }
        while (m_used < 56)
            m_block[m_used++] = 0;
        // The bit length goes big-endian into bytes 56 to 63.
        for (int i = 7; i >= 0; --i)
            m_block[m_used++] = static_cast<std::uint8_t>(bits >> (i * 8));
        Compress();
        Digest out{};
        // Each state word is written big-endian, so out[0] is the top byte of m_state[0].
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[i * 4 + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - j * 8));
        return out;
    }

private:
    void Compress() {
        std::array<std::uint32_t, 64> w{};
        // Loads the 16 message words big-endian.
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t{m_block[i * 4]} << 24) | (std::uint32_t{m_block[i * 4 + 1]} << 16) |
                   (std::uint32_t{m_block[i * 4 + 2]} << 8) | std::uint32_t{m_block[i * 4 + 3]};
        // Words 16 to 63 are mixed from earlier words, so each block feeds all 64 rounds.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto [a, b, c, d, e, f, g, h] = m_state;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The rounds work on copies, and the copies are added back into the state, so each block
        // chains onto the previous one.
        const std::array<std::uint32_t, 8> add{a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i)
            m_state[i] += add[i];
    }

    // The starting state; only a newly constructed Hasher starts from it.
    std::array<std::uint32_t, 8> m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used{0};
    std::uint64_t m_length{0};
};

std::string_view View(const Digest& d) {
    return {reinterpret_cast<const char*>(d.data()), d.size()};
}

} // namespace

Digest Sha256(std::string_view data) {
    Hasher h;
    h.Update(data);
    return h.Finish();
}

namespace {

// HMAC with the key's pads hashed once, so that each further message costs two compressions.
class Hmac {
public:
    explicit Hmac(std::string_view key) {
        std::string k(key);
        // A key longer than a block is replaced by its digest, as in RFC 4231 case 6. That digest,
        // or any shorter key, is zero-padded to 64 bytes.
        if (k.size() > 64) {
            const Digest d = Sha256(k);
            k.assign(View(d));
        }
        k.resize(64, '\0');
        std::string inner(64, '\0');
        std::string outer(64, '\0');
        for (int i = 0; i < 64; ++i) {
            inner[i] = static_cast<char>(k[i] ^ 0x36);
            outer[i] = static_cast<char>(k[i] ^ 0x5c);
        }
        // Each pad fills exactly one block, so both Hashers have already compressed it and hold an
        // empty buffer.
        m_inner.Update(inner);
        m_outer.Update(outer);
    }

    Digest operator()(std::string_view message) const {
        // Working on copies of the primed Hashers keeps operator() const and lets one Hmac serve
        // every message.
        Hasher hi = m_inner;
        hi.Update(message);
        const Digest innerDigest = hi.Finish();
        Hasher ho = m_outer;
        ho.Update(View(innerDigest));
        return ho.Finish();
    }

private:
    Hasher m_inner;
    Hasher m_outer;
};

} // namespace

Digest HmacSha256(std::string_view key, std::string_view message) {
    return Hmac(key)(message);
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                         std::size_t length) {
    if (iterations == 0)
        throw std::invalid_argument("PBKDF2 needs at least one iteration");
    const Hmac mac(password);
    std::string out;
    // The block counter starts at 1, and each pass adds up to 32 bytes. For length 64, blocks 1
    // and 2 are each taken whole; for length 40, block 2 gives 8 bytes.
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        std::string first(salt);
        // The counter is appended to the salt as 4 big-endian bytes, so block 1 appends 00 00 00
        // 01.
        for (int i = 3; i >= 0; --i)
            first.push_back(static_cast<char>(block >> (i * 8)));
        Digest u = mac(first);
        Digest t = u;
        // Each round feeds the previous HMAC output back in and XORs the result into t. With
        // iterations = 1, t is just the first HMAC.
        for (std::uint32_t i = 1; i < iterations; ++i) {
            u = mac(View(u));
            for (std::size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        // The last block is cut to the bytes still needed. A length of 0 never enters the loop and
        // returns an empty string.
        out.append(View(t).substr(0, std::min(t.size(), length - out.size())));
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes exactly two digits, so the output size is known in advance.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string ToHex(const Digest& digest) {
    return ToHex(View(digest));
}

// Unequal lengths return at once. For equal lengths the loop never exits early, and diff stays 0
// only if every byte matches.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace sourcesafe
