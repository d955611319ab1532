/*
 * Makes and checks the access key of a server, and the cookie that stands in for it. The
 * constructor hashes the key once, through token_of, sha256 and hex; cookie() hands that token
 * out, and matches_cookie() looks for it in a request's Cookie header, comparing with same_secret.
 * The constructor takes a key as it comes, so a caller runs key_problem on it first, or draws one
 * with random_key.
 */
#include "serve/access_key.h"

#include <cstring>

#include "os/process.h"

namespace gh {
namespace {

// SHA-256 (FIPS 180-4): the first 32 bits of the fractional parts of the
// cube roots of the first 64 primes, and of the square roots of the first 8.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds one 64-byte block into state in place. Each call builds on the state the last one left, so
// blocks must go in message order.
void compress(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    // Each word depends on four earlier ones, so the schedule fills upwards. The sums wrap modulo
    // 2^32, as SHA-256 requires.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
             h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable takes its neighbour's value before that is overwritten,
        // and e needs the old d.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The cookie's token: the key under the server's own name, so that a
// token says nothing of the key, and is this program's alone.
std::string token_of(std::string_view key) {
    // Changing this prefix changes every token, so cookies already handed out would stop matching.
    const auto digest = sha256("gaugehost serve access\n" + std::string(key));
    return hex(digest.data(), digest.size());
}

}  // namespace

std::array<uint8_t, 32> sha256(std::string_view bytes) {
    uint32_t state[8];
    std::memcpy(state, kStart, sizeof state);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t whole = bytes.size() / 64 * 64;
    for (size_t at = 0; at < whole; at += 64) compress(state, data + at);
    // The rest, a one bit, zeros, and the length in bits as 64 bits.
    uint8_t last[128] = {};
    size_t rest = bytes.size() - whole;
    // An empty view may have a null data pointer, which memcpy must not get even for zero bytes.
    if (rest) std::memcpy(last, data + whole, rest);
    last[rest] = 0x80;
    // The marker takes 1 byte and the length 8: a rest of 55 just fills one block (64), while 56
    // needs a second.
    size_t blocks = rest + 1 + 8 <= 64 ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    // Big-endian, ending on the last byte of the last block used: i = 0 puts the lowest byte
    // there.
    for (int i = 0; i < 8; ++i) last[blocks * 64 - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t b = 0; b < blocks; ++b) compress(state, last + 64 * b);
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
    return out;
}

std::string hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool same_secret(std::string_view a, std::string_view b) {
    // Every byte of the longer is looked at, whatever differs first.
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    // Unequal lengths count as a difference by themselves, since the zeros standing in for missing
    // bytes could equal real zero bytes.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff |= x ^ y;
    }
    // Two empty strings do not match, so an empty secret lets nothing through.
    return diff == 0 && n > 0;
}

std::string key_problem(std::string_view key) {
    if (key.size() < kShortestKey || key.size() > kLongestKey)
        return "an access key has " + std::to_string(kShortestKey) + " to " + std::to_string(kLongestKey) +
               " characters (this one has " + std::to_string(key.size()) + ")";
    for (char c : key)
        if (kKeyCharacters.find(c) == std::string_view::npos)
            return "an access key holds only letters, digits and - . _ ~";
    return "";
}

std::string random_key() {
    // 62 letters and digits, each drawn without bias: a byte of 248 or more
    // (4 x 62) is drawn again.
    constexpr std::string_view alphabet = kKeyCharacters.substr(0, 62);
    std::string key;
    while (key.size() < kRandomKeyLength) {
        uint8_t bytes[64];
        // Without random bytes the result is empty, not a shorter key; the caller must check for
        // that.
        if (!random_bytes(bytes, sizeof bytes)) return "";
        for (uint8_t b : bytes)
            if (b < 248 && key.size() < kRandomKeyLength) key += alphabet[b % 62];
    }
    return key;
}

// token_ is made from key_ because key has been moved from, so key_ must be declared before
// token_. Browsers share cookies between ports of a host; the port in the name keeps two servers
// apart.
AccessKey::AccessKey(std::string key, int port)
    : key_(std::move(key)), token_(token_of(key_)), cookie_name_("gaugehost-key-" + std::to_string(port)) {}

bool AccessKey::matches_cookie(std::string_view header) const {
    // "a=1; gaugehost-key-8018=TOKEN; b=2"
    bool found = false;
    size_t at = 0;
    // With <=, an empty header or one ending in ';' gives a last empty pair, which has no '=' and
    // is passed over.
    while (at <= header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view pair = header.substr(at, end - at);
        while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
        while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
        size_t equals = pair.find('=');
        // The name must match exactly, case included. If it occurs more than once, one right token
        // is enough, and same_secret still runs for the others.
        if (equals != std::string_view::npos && pair.substr(0, equals) == cookie_name_)
            found = same_secret(pair.substr(equals + 1), token_) || found;
        at = end + 1;
    }
    return found;
}

// With no expiry given, the browser keeps it for the session; HttpOnly hides it from page scripts.
std::string AccessKey::cookie() const {
    return cookie_name_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace gh
