/*
 * Makes and hashes the random tokens, reads bearer headers and limits request rates. Tokens and
 * identifiers are hex text throughout. RateLimiter refills a bucket only when its key asks again,
 * so no timer is needed.
 */
#include "server/security.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Server {
namespace {
constexpr char Hex[] = "0123456789abcdef";

std::string ToHex(const unsigned char* data, std::size_t size) {
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text += Hex[data[i] >> 4];
    text += Hex[data[i] & 0xF];
  }
  return text;
}
}  // namespace

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    // May return fewer bytes than asked or be interrupted by a signal, hence the loop.
    const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the operating system gave no random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  return ToHex(buffer.data(), bytes);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return ToHex(digest, size);
}

std::string BearerToken(std::string_view header) {
  constexpr std::string_view prefix = "Bearer ";
  // The `<=` also refuses a prefix with no token after it. The match is case-sensitive.
  if (header.size() <= prefix.size() || header.substr(0, prefix.size()) != prefix) return {};
  return std::string(header.substr(prefix.size()));
}

int RateLimiter::Take(const std::string& key, Clock::time_point now) {
  // Also keeps the divisions by PerSecond, below and in DropIdle, away from zero.
  if (limit.PerSecond <= 0) return 0;
  std::lock_guard lock(mutex);
  DropIdle(now);
  auto [it, fresh] = buckets.try_emplace(key, Bucket{limit.Burst, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - bucket.Last).count();
    // At 20 per second and burst 60, an empty bucket holds 20 after one second and stays at 60
    // from the third.
    bucket.Tokens = std::min(limit.Burst, bucket.Tokens + elapsed * limit.PerSecond);
    bucket.Last = now;
  }
  if (bucket.Tokens >= 1) {
    bucket.Tokens -= 1;
    return 0;
  }
  // With 0.25 tokens at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.Tokens) / limit.PerSecond)));
}

// The caller holds the mutex. Dropping a bucket idle past its refill time changes nothing, as a
// new one starts full.
void RateLimiter::DropIdle(Clock::time_point now) {
  if (now - lastSweep < std::chrono::seconds(10)) return;
  lastSweep = now;
  const double refill = limit.Burst / limit.PerSecond;  // seconds until any bucket is full
  for (auto it = buckets.begin(); it != buckets.end();) {
    if (std::chrono::duration<double>(now - it->second.Last).count() > refill)
      it = buckets.erase(it);
    else
      ++it;
  }
}

}  // namespace Server
