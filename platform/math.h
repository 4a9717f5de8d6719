// Vector, quaternion, matrix and colour types shared by the engine and the game.
// World units with y up and the road along +z; angles in degrees at every public boundary.
// Plain values, no allocation; every operation is header-only so hot paths inline it.
#pragma once

#include <cmath>
#include <cstdint>

namespace math {
inline constexpr float Pi = 3.14159265358979323846f;
// The standard trigonometric functions take radians, so code here multiplies by this just before
// calling them: 90 degrees becomes about 1.5708.
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
}  // namespace math

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  // Compares components exactly, with no tolerance, so results of different calculations rarely
  // match; a NaN component makes a vector unequal even to itself.
  constexpr bool operator==(const Vector3&) const = default;

  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: Right x Up gives Forward, Up x Right gives its
  // negative. LookRotation relies on this to build its axes.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // t is not clamped, unlike Mathf::Lerp, so values outside 0..1 run on past the ends.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrLength() const { return x * x + y * y + z * z; }
  // A vector of length 1e-6 or less gives zero instead of dividing by almost nothing, so the
  // result has length one or zero. (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  Vector3 Normalized() const {
    const float length = Length();
    return length > 1e-6f ? *this / length : Zero();
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Rotation as a vector part (x, y, z) and a scalar w. Rotating vectors, Inverse and Matrix4::TRS
// all assume unit length and do not check it. The default is the identity.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {}; }

  /// Rotation of `degrees` about `axis` (any length but zero).
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    // A quaternion holds half the angle, because rotating a vector applies it twice. 90 degrees
    // about Up gives (0, 0.7071, 0, 0.7071).
    const float half = degrees * math::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }

  /// Euler angles in degrees, applied z first, then x, then y (the usual yaw-pitch-roll order).
  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
    // The rightmost factor acts on a vector first, so reordering these changes the rotation. A
    // positive y turns Forward towards Right; a positive x tips Forward downwards.
    return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
           AngleAxis(zDegrees, Vector3::Forward());
  }

  /// Rotation that looks along `forward` with `up` as the rough up direction.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  // Composition: (a * b) * v equals a * (b * v), so the right operand's rotation happens first.
  // The product does not commute.
  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }

  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u{x, y, z};
    // Sharing this doubled cross product saves work over two full quaternion products. For 90
    // degrees about Up and v = Forward, t is (1.4142, 0, 0), and the sum below comes to (1, 0, 0).
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }

  // This is the conjugate, which equals the inverse only at unit length; no division by the
  // squared length is done.
  constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }

  /// Shortest-path spherical interpolation of unit quaternions, t in 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Compares components, not rotations: q and -q turn vectors identically yet compare unequal.
  constexpr bool operator==(const Quaternion&) const = default;
};

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // The cross product vanishes when forward is parallel to up. With the default up, forward is
  // then vertical, and Right is perpendicular to it, so the three axes still form a proper frame.
  if (r.SqrLength() < 1e-12f) r = Vector3::Right();
  const Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  const float trace = r.x + u.y + f.z;
  // The trace equals 4w² - 1, so here s = 4w is above 2 and a sound divisor. Forward along +x has
  // trace 1 and s = 2.828, giving y = w = 0.7071, a 90 degree yaw.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    return {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  }
  // With w small, dividing by it would magnify rounding. The largest diagonal entry marks the
  // largest of x, y and z, and s becomes four times that component, at least 2 for a proper
  // rotation.
  if (r.x > u.y && r.x > f.z) {
    const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
    return {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  }
  // Looking along -z ends here: u.y is 1 and the other two diagonal entries are -1, so s = 4 and
  // the result is (0, 1, 0, 0), a half turn about y.
  if (u.y > f.z) {
    const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
    return {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  }
  const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
  return {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
}

inline Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  // For unit inputs this is the cosine of half the angle between the two rotations.
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) {  // the other hemisphere: same rotation, shorter way round
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t, wb = t;
  if (dot < 0.9995f) {  // nearly equal rotations interpolate linearly, avoiding 0 / 0
    const float angle = std::acos(dot < 1 ? dot : 1.0f);
    const float s = std::sin(angle);
    // These weights keep the turning speed constant. Halfway from identity to a 90 degree yaw,
    // angle is 45 degrees and both weights are 0.5412, giving y = 0.3827 and w = 0.9239: a 45
    // degree yaw.
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  const Quaternion r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                     wa * a.w + wb * b.w};
  // Linear weights cut across the arc and leave the sum slightly short, so it is scaled back to
  // unit length. A vanishing sum falls back to a.
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return length > 1e-6f ? Quaternion{r.x / length, r.y / length, r.z / length, r.w / length} : a;
}

/// Column-major 4x4 matrix (element [column * 4 + row]), as GL expects it.
struct Matrix4 {
  // Starts as the identity; Orthographic and RigidInverse set only some elements and rely on the
  // rest of these defaults.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4 Identity() { return {}; }
  bool operator==(const Matrix4&) const = default;

  // Scales first, then rotates, then translates. The first three columns are the rotated axes
  // times their scale and the fourth is the position; q must have unit length.
  static Matrix4 TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4 r;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
  }

  /// Right-handed perspective projection; vertical field of view in degrees, clip depth -1..1.
  static Matrix4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Matrix4 r;
    const float f = 1.0f / std::tan(fovYDegrees * math::Deg2Rad * 0.5f);
    // Clears the identity diagonal; above all m[15] must be 0, so that w is exactly -z.
    for (float& e : r.m) e = 0;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With m[14], this maps view z = -zNear to -1 and -zFar to 1 after the division by w. For
    // planes 1 and 3 the entries are -2 and -3: z = -3 gives 3 / 3 = 1. The planes must differ.
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1;
    r.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return r;
  }

  // Maps the box linearly to -1..1 with w staying 1. With left 0 and right 800, x = 800 gives 800
  // * 0.0025 - 1 = 1. Opposite sides must differ, as their distances are divisors.
  static Matrix4 Orthographic(float left, float right, float bottom, float top, float zNear,
                              float zFar) {
    Matrix4 r;
    r.m[0] = 2 / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[10] = -2 / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
  }

  // The right operand applies to a point first, so a projection goes to the left of a view matrix.
  Matrix4 operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
        r.m[c * 4 + row] = sum;
      }
    return r;
  }

  Vector3 MultiplyPoint(Vector3 p) const {
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    const Vector3 r{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    // Affine matrices give w = 1 and skip the division; w = 0 has no finite point, so the
    // undivided coordinates are returned.
    return w != 0 && w != 1 ? r / w : r;
  }

  // Ignores the translation column, as suits directions and offsets. Scale still applies, so a
  // unit vector may not stay one.
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  /// Inverse of a rigid transform (rotation and translation only), as for a camera's view matrix.
  Matrix4 RigidInverse() const {
    Matrix4 r;
    // A rotation's inverse is its transpose. Any scale in the matrix would be kept rather than
    // undone, hence the rigid-only rule.
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = m[row * 4 + c];
    const Vector3 t{m[12], m[13], m[14]};
    // The inverse translation is the old one negated and turned by the inverse rotation, so the
    // transposed block must already be filled in.
    r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
    r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
    r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
    return r;
  }
};

/// Colour as four floats 0..1 (red, green, blue, alpha).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }

  /// From a 0xRRGGBB value, as content files write colours.
  static constexpr Color FromHex(std::uint32_t rgb, float alpha = 1) {
    // Bits above the low 24 are ignored, so alpha comes only from the parameter. 0xFF8000 gives
    // (1, 0.502, 0).
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
            alpha};
  }

  static constexpr Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }

  // Tints channel by channel, alpha included: white changes nothing. Results are not clamped.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};
