// The access key of a preview that other machines reach (`serve --bind`
// beyond this machine): a request from another machine is answered only
// when it carries the key, as `?key=KEY` once (the answer then sets a
// cookie) or as that cookie. Requests from this machine need none.
//
// The key itself is never stored: the cookie holds a token made from it
// (SHA-256 of the key under this server's name), so the browser's cookie
// store holds no key, and the same key gives the same token after a restart
// (a kiosk's page goes on). Keys and tokens are compared in constant time.
// The cookie is HttpOnly, SameSite=Strict, for the whole server (Path=/),
// and named with the port, so two servers on one machine keep their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gh {

// Where a kiosk sets its key instead of --key.
constexpr const char* kKeyVariable = "GAUGEHOST_KEY";
// A key's length (in characters of kKeyCharacters); a random key has kRandomKeyLength.
constexpr size_t kShortestKey = 12, kLongestKey = 128, kRandomKeyLength = 32;
// What a key may hold: what stands in a URL's query as it is.
constexpr std::string_view kKeyCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// Empty when `key` will do; else what is wrong with it (without the key).
std::string key_problem(std::string_view key);
// A new key of kRandomKeyLength letters and digits; empty when the system
// gives no random numbers.
std::string random_key();

// Equal bytes, in a time that depends only on the lengths.
bool same_secret(std::string_view a, std::string_view b);
// SHA-256 of the bytes.
std::array<uint8_t, 32> sha256(std::string_view bytes);
std::string hex(const uint8_t* bytes, size_t size);

class AccessKey {
  public:
    AccessKey() = default;  // none asked
    AccessKey(std::string key, int port);

    bool asked() const { return !key_.empty(); }
    bool matches_key(std::string_view key) const { return same_secret(key, key_); }
    // A Cookie header that carries this server's token.
    bool matches_cookie(std::string_view cookie_header) const;
    // The Set-Cookie header's value.
    std::string cookie() const;

  private:
    std::string key_, token_, cookie_name_;
};

}  // namespace gh
