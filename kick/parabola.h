// The geometry of the kicked ball's first flight: a path of parabolic parts laid through marker
// points (three points a part, consecutive parts share an end point), re-read from the points'
// current positions at every refresh so moving a point reshapes the flight at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

class Transform;

namespace Code::Game::Parabola {

/// A ray: an origin and a unit direction.
struct Ray {
  Vector3 Origin;
  Vector3 Direction;
};
Vector3 ClosestPointInLine(const Ray& ray, Vector3 point);
float DistanceToLine(const Ray& ray, Vector3 point);

/// y = a x^2 + b x + c in a part's own plane.
class Parabola2D {
 public:
  Parabola2D() = default;
  /// Through three points; two equal x values are nudged apart rather than rejected.
  Parabola2D(Vector2 p1, Vector2 p2, Vector2 p3);
  Parabola2D(float a, float b, float c, float length);
  float f(float x) const { return a * x * x + b * x + c; }

  float a = 0, b = 0, c = 0;
  Vector2 E;         // the vertex
  float Length = 0;  // distance from the first to the third point it was built from

 private:
  void SetVertex();
};

/// One part: start A, a point B the curve passes through, end C (world positions).
class Parabola3D {
 public:
  void Set(Vector3 a, Vector3 b, Vector3 c);
  Vector3 GetPositionAtLength(float length) const;
  Vector3 getHighestPoint() const;

  Vector3 A, B, C;
  float Length = 0;  // |AB| + |BC|, used for timing
  Parabola2D parabola2D;
  Vector3 h;  // the direction the curve rises off the chord A-C
  bool tooClose = false;

 private:
  void Refresh();
};

/// The whole path under a root object.
class ParabolaFly {
 public:
  /// Collects the root's active descendants sorted by name; none (with `error` set to
  /// "ParabolaRoot needs odd number of points") unless their count is odd.
  static std::optional<ParabolaFly> Build(const Transform& root, std::string* error = nullptr);

  void RefreshTransforms(float speed);
  /// The part at `time` and the time into it; past the end, the last part with a remainder beyond
  /// its duration.
  int GetParabolaIndexAtTime(float time, float* timeInParabola = nullptr) const;
  Vector3 GetPositionAtTime(float time) const;
  float GetDuration() const { return completeDuration; }
  Vector3 getHighestPoint(int parabolaIndex) const;
  const std::vector<Transform*>& Points() const { return points; }
  int PartCount() const { return static_cast<int>(partDuration.size()); }

 private:
  std::vector<Transform*> points;
  std::vector<Parabola3D> parabolas;
  std::vector<float> partDuration;
  float completeDuration = 0;
};

}  // namespace Code::Game::Parabola
