// Request counts by route and status, latency histograms by route, and the server's other counts
// (refused connections, database outages, ...) and gauges, shown as plain text on GET /metrics
// (one "name{labels} value" line each). Thread-safe; counts since the process started.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Server {

class Metrics {
 public:
  void Record(const std::string& route, int status, double milliseconds);
  /// Adds `by` to the series `series` ("name" or "name{label=\"value\"}").
  void Count(const std::string& series, std::int64_t by = 1);
  /// Sets the gauge `series` to `value`.
  void Set(const std::string& series, std::int64_t value);
  /// The value of a count or gauge (0 when never set).
  std::int64_t Value(const std::string& series) const;
  /// Shows the gauge `series` as `read` says at each reading of the page, until Unwatch.
  void Watch(const std::string& series, std::function<std::int64_t()> read);
  void Unwatch(const std::string& series);
  std::string Text() const;

  /// Upper bounds (ms) of the latency buckets; a last bucket holds everything slower.
  static constexpr std::array<double, 10> BucketBounds = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

 private:
  struct Route {
    std::map<int, std::uint64_t> ByStatus;
    std::array<std::uint64_t, BucketBounds.size() + 1> Buckets{};
    double SumMilliseconds = 0;
    std::uint64_t Count = 0;
  };
  mutable std::mutex mutex;
  std::map<std::string, Route> routes;
  std::map<std::string, std::int64_t> series;
  std::map<std::string, std::function<std::int64_t()>> watched;
};

}  // namespace Server
