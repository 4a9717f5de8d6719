/*
 * Turns single call results into outages: the first failure marks the database down and logs it,
 * later ones only count, and the next answer logs the end.
 */
#include "server/database_watch.h"

#include <cstdio>

namespace Server {

void DatabaseWatch::Failed(const std::string& reason) {
  ++failedCalls;
  std::lock_guard lock(mutex);
  ++failedInOutage;
  if (down) return;
  down = true;
  ++outages;
  since = std::chrono::steady_clock::now();
  // Drops the count left from the previous outage, as this failure opens a new one.
  failedInOutage = 1;
  std::fprintf(stderr, "longshot-server: the database does not answer: %s\n", reason.c_str());
}

void DatabaseWatch::Returned() {
  std::lock_guard lock(mutex);
  if (!down) return;
  down = false;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  std::fprintf(stderr,
               "longshot-server: the database answers again after %.1f s (%lld calls failed)\n",
               seconds, static_cast<long long>(failedInOutage));
}

}  // namespace Server
