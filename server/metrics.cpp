/*
 * Keeps request counts, latency histograms and named values in memory and prints them as text.
 * Record files a finished request under its route, Count and Set write the shared series map, and
 * Watch registers a function that Text calls while it builds the page. The methods hold one mutex
 * throughout, so a watched function must not call back into the same Metrics object: it would
 * deadlock.
 */
#include "server/metrics.h"

#include <cstdio>

namespace Server {

void Metrics::Record(const std::string& route, int status, double milliseconds) {
  std::lock_guard lock(mutex);
  Route& r = routes[route];
  ++r.ByStatus[status];
  // A bound belongs to its own bucket: 7 ms and exactly 10 ms both stop at index 3 (bound 10),
  // while 1500 ms passes all the bounds and lands in the extra last bucket.
  std::size_t bucket = 0;
  while (bucket < BucketBounds.size() && milliseconds > BucketBounds[bucket]) ++bucket;
  ++r.Buckets[bucket];
  r.SumMilliseconds += milliseconds;
  ++r.Count;
}

void Metrics::Count(const std::string& name, std::int64_t by) {
  std::lock_guard lock(mutex);
  series[name] += by;
}

void Metrics::Set(const std::string& name, std::int64_t value) {
  std::lock_guard lock(mutex);
  series[name] = value;
}

std::int64_t Metrics::Value(const std::string& name) const {
  std::lock_guard lock(mutex);
  // A lookup with find leaves the map alone, so asking for an unknown name adds no line to the
  // page.
  const auto found = series.find(name);
  return found == series.end() ? 0 : found->second;
}

void Metrics::Watch(const std::string& name, std::function<std::int64_t()> read) {
  std::lock_guard lock(mutex);
  watched[name] = std::move(read);
}

void Metrics::Unwatch(const std::string& name) {
  std::lock_guard lock(mutex);
  // Text runs the functions under this lock, so once Unwatch returns the removed one is not
  // running and what it refers to may be destroyed.
  watched.erase(name);
}

std::string Metrics::Text() const {
  std::lock_guard lock(mutex);
  std::string text = "# requests by route and status; latency in milliseconds by route\n";
  char line[256];
  for (const auto& [name, route] : routes) {
    for (const auto& [status, count] : route.ByStatus) {
      std::snprintf(line, sizeof line, "requests_total{route=\"%s\",status=\"%d\"} %llu\n",
                    name.c_str(), status, static_cast<unsigned long long>(count));
      text += line;
    }
    // Buckets are stored apart but printed as running totals: stored 2, 0, 3 prints 2, 2, 5, and
    // the +Inf line equals the route's request count.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b <= BucketBounds.size(); ++b) {
      cumulative += route.Buckets[b];
      if (b < BucketBounds.size())
        std::snprintf(line, sizeof line, "request_latency_ms_bucket{route=\"%s\",le=\"%g\"} %llu\n",
                      name.c_str(), BucketBounds[b], static_cast<unsigned long long>(cumulative));
      else
        std::snprintf(line, sizeof line,
                      "request_latency_ms_bucket{route=\"%s\",le=\"+Inf\"} %llu\n", name.c_str(),
                      static_cast<unsigned long long>(cumulative));
      text += line;
    }
    std::snprintf(line, sizeof line, "request_latency_ms_sum{route=\"%s\"} %.3f\n", name.c_str(),
                  route.SumMilliseconds);
    text += line;
    std::snprintf(line, sizeof line, "request_latency_ms_count{route=\"%s\"} %llu\n", name.c_str(),
                  static_cast<unsigned long long>(route.Count));
    text += line;
  }
  // Watched readings go into a copy, so the stored series keep their values; under a shared name
  // the watched reading is the one printed.
  std::map<std::string, std::int64_t> values = series;
  for (const auto& [name, read] : watched) values[name] = read();
  for (const auto& [name, value] : values) {
    std::snprintf(line, sizeof line, "%s %lld\n", name.c_str(), static_cast<long long>(value));
    text += line;
  }
  return text;
}

}  // namespace Server
