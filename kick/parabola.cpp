/*
 * Turns marker points into a flight path and answers where the ball is at a given time.
 * ParabolaFly takes the points in threes, hands each three to a Parabola3D and times that part by
 * its length over the speed. Parabola3D adds the height of a Parabola2D to a point moving evenly
 * along the chord from A to C. Build leaves the curves empty, so RefreshTransforms must run before
 * the path can be followed, and again after a marker moves.
 */
#include "kick/parabola.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/transform.h"

namespace Code::Game::Parabola {

namespace {
float HorizontalDistance(Vector3 p, Vector3 q) { return Vector2(p.x - q.x, p.z - q.z).Length(); }

// Walks depth first, parent before children. An inactive child is skipped with its whole subtree,
// and the root itself is not collected.
void CollectActive(const Transform& t, std::vector<Transform*>& out) {
  for (Transform* child : t.Children()) {
    if (!child->gameObject().ActiveSelf()) continue;
    out.push_back(child);
    CollectActive(*child, out);
  }
}
}  // namespace

Vector3 ClosestPointInLine(const Ray& ray, Vector3 point) {
  return ray.Origin + ray.Direction * Vector3::Dot(ray.Direction, point - ray.Origin);
}

float DistanceToLine(const Ray& ray, Vector3 point) {
  // Relies on a unit Direction: one of length 2 would double the result.
  return Vector3::Cross(ray.Direction, point - ray.Origin).Length();
}

// --- Parabola2D ----------------------------------------------------------------------------------

Parabola2D::Parabola2D(Vector2 p1, Vector2 p2, Vector2 p3) {
  float x1 = p1.x, x2 = p2.x, x3 = p3.x;
  const float y1 = p1.y, y2 = p2.y, y3 = p3.y;
  float d = (x3 - x2) * (x1 - x2) * (x1 - x3);
  if (d == 0) {
    // The nudges differ so that equal x values separate; one shared amount would leave them equal
    // and d at zero.
    x1 += 0.00001f;
    x2 += 0.00002f;
    x3 += 0.00003f;
    d = (x3 - x2) * (x1 - x2) * (x1 - x3);
  }
  const float D = -d;  // (x1 - x2)(x1 - x3)(x2 - x3)
  // For example (0,0), (1,1), (2,0) give D = -2, then a = -1, b = 2, c = 0 and the vertex (1,1).
  a = (x3 * (y2 - y1) + x2 * (y1 - y3) + x1 * (y3 - y2)) / D;
  b = (x3 * x3 * (y1 - y2) + x2 * x2 * (y3 - y1) + x1 * x1 * (y2 - y3)) / D;
  c = (x2 * x3 * (x2 - x3) * y1 + x3 * x1 * (x3 - x1) * y2 + x1 * x2 * (x1 - x2) * y3) / D;
  Length = Vector2(x3 - x1, y3 - y1).Length();
  SetVertex();
}

Parabola2D::Parabola2D(float a_, float b_, float c_, float length)
    : a(a_), b(b_), c(c_), Length(length) {
  SetVertex();
}

void Parabola2D::SetVertex() {
  E.x = -b / (2 * a);
  E.y = a * E.x * E.x + b * E.x + c;
}

// --- Parabola3D ----------------------------------------------------------------------------------

void Parabola3D::Set(Vector3 a, Vector3 b, Vector3 c) {
  A = a;
  B = b;
  C = c;
  Refresh();
}

void Parabola3D::Refresh() {
  tooClose = HorizontalDistance(A, B) < 0.1f && HorizontalDistance(B, C) < 0.1f;
  Length = Vector3::Distance(A, B) + Vector3::Distance(B, C);
  if (!tooClose) {
    // P is the foot of B on the chord. Distance along the chord becomes x and height off it
    // becomes y: A (0,0,0), B (0,12,5), C (0,0,10) give P (0,0,5), a peak of 12 and Length 13 + 13
    // = 26.
    const Vector3 P = ClosestPointInLine({A, (C - A).Normalized()}, B);
    parabola2D = Parabola2D({0, 0}, {Vector3::Distance(A, P), Vector3::Distance(B, P)},
                            {Vector3::Distance(A, C), 0});
    h = (B - P).Normalized() * parabola2D.E.y;
  } else {
    // In a nearly vertical part x is a plain parameter, 0 at A, 1 at B and 2 at C;
    // GetPositionAtLength matches it with t * 2.
    const Vector3 M = (A + C) * 0.5f;
    const float s1 = A.y > B.y ? -1.0f : 1.0f;
    const float s2 = A.y > C.y ? -1.0f : 1.0f;
    parabola2D =
        Parabola2D({0, 0}, {1, s1 * Vector3::Distance(M, B)}, {2, s2 * Vector3::Distance(A, C)});
    h = Vector3::Up();
  }
}

Vector3 Parabola3D::GetPositionAtLength(float length) const {
  if (Length <= 0) return A;  // all three points in one place
  const float t = length / Length;
  const Vector3 hn = h.Normalized();
  if (!tooClose) {
    // The fraction of Length is applied to the chord. In the example in Refresh, length 6.5 gives
    // t = 0.25, x = 2.5 and height 9, so (0, 9, 2.5). Nothing clamps t, so past the end the curve
    // continues.
    const float x = t * Vector3::Distance(A, C);
    return A + (C - A) * t + hn * parabola2D.f(x);
  }
  const float x = t * 2;
  return {A.x, A.y + t * (C.y - A.y) + parabola2D.f(x), A.z};
}

Vector3 Parabola3D::getHighestPoint() const {
  const float L = parabola2D.Length;
  const float s = (C.y - A.y) / L;
  // Adding the chord's slope moves the peak away from the vertex E; with A and C level the slope
  // is 0 and x equals E.x.
  const float b = parabola2D.b + s;
  const float c = parabola2D.c + (A.y - C.y);
  const float x = -b / (2 * parabola2D.a);
  const float y = parabola2D.a * x * x + b * x + c;
  const float u = x / L;
  return {A.x + u * (C.x - A.x), y, A.z + u * (C.z - A.z)};
}

// --- ParabolaFly ---------------------------------------------------------------------------------

std::optional<ParabolaFly> ParabolaFly::Build(const Transform& root, std::string* error) {
  ParabolaFly fly;
  CollectActive(root, fly.points);
  // Names compare as text, so Point10 comes before Point2; equal names keep their hierarchy order.
  std::stable_sort(fly.points.begin(), fly.points.end(),
                   [](const Transform* l, const Transform* r) {
                     return l->gameObject().Name() < r->gameObject().Name();
                   });
  const int n = static_cast<int>(fly.points.size());
  if (n == 0 || (n - 1) % 2 != 0) {
    if (error) *error = "ParabolaRoot needs odd number of points";
    return std::nullopt;
  }
  // Five points make two parts, 0-1-2 and 2-3-4.
  fly.partDuration.assign((n - 1) / 2, 0.0f);
  return fly;
}

void ParabolaFly::RefreshTransforms(float speed) {
  // A zero or negative speed counts as 1, which keeps the durations finite and not negative.
  const float s = speed > 0 ? speed : 1;
  if (points.empty()) return;
  completeDuration = 0;
  parabolas.resize(partDuration.size());
  for (std::size_t i = 0; i < partDuration.size(); ++i) {
    parabolas[i].Set(points[2 * i]->Position(), points[2 * i + 1]->Position(),
                     points[2 * i + 2]->Position());
    partDuration[i] = parabolas[i].Length / s;
    completeDuration += partDuration[i];
  }
}

int ParabolaFly::GetParabolaIndexAtTime(float time, float* timeInParabola) const {
  int index = 0;
  float remainder = time;
  // With durations 2 and 3, time 2 is still part 0, 2.5 is 0.5 into part 1, and 6 is 4 into part
  // 1.
  while (index < PartCount() - 1 && partDuration[index] < remainder) {
    remainder -= partDuration[index];
    ++index;
  }
  if (timeInParabola) *timeInParabola = remainder;
  return index;
}

Vector3 ParabolaFly::GetPositionAtTime(float time) const {
  if (parabolas.empty()) return points.empty() ? Vector3::Zero() : points.front()->Position();
  float remainder = 0;
  const int index = GetParabolaIndexAtTime(time, &remainder);
  const Parabola3D& part = parabolas[index];
  // A part of zero length also has zero duration; the quotient is then meaningless, but
  // GetPositionAtLength returns A without using it.
  return part.GetPositionAtLength(remainder / partDuration[index] * part.Length);
}

Vector3 ParabolaFly::getHighestPoint(int parabolaIndex) const {
  // Throws std::out_of_range for an index with no part, and for any index before the first
  // refresh.
  return parabolas.at(parabolaIndex).getHighestPoint();
}

}  // namespace Code::Game::Parabola
