// The server's guards: session tokens (256 random bits from the operating system, kept only as
// SHA-256 hashes), random player identifiers, and token-bucket rate limits per client address and
// per session. Thread-safe; the buckets are a cache of this process only.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Server {

/// `bytes` random bytes from the OS (getrandom) as lower-case hex. Throws std::runtime_error when
/// the OS has no entropy to give (the server then answers 500 rather than weak tokens).
std::string RandomHex(std::size_t bytes);
/// A new session token: 32 random bytes, 64 hex characters.
inline std::string NewSessionToken() { return RandomHex(32); }
/// A new player identifier: 8 random bytes, 16 hex characters.
inline std::string NewPlayerId() { return RandomHex(8); }
/// SHA-256 of `text` as lower-case hex (what the database keeps instead of the token).
std::string Sha256Hex(std::string_view text);

/// The token from an "Authorization: Bearer <token>" header value, or empty when it has another
/// form.
std::string BearerToken(std::string_view header);

struct RateLimit {
  double PerSecond = 0;  // refill; 0 switches the limit off
  double Burst = 0;      // bucket size
};

/// One bucket per key; a request takes one token. Buckets idle long enough to be full again are
/// dropped, so the map stays small.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(RateLimit limit) : limit(limit) {}

  /// 0 when `key` may go on, else the whole seconds until it may try again (Retry-After).
  int Take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double Tokens;
    Clock::time_point Last;
  };
  void DropIdle(Clock::time_point now);

  RateLimit limit;
  std::mutex mutex;
  std::unordered_map<std::string, Bucket> buckets;
  Clock::time_point lastSweep{};
};

}  // namespace Server
