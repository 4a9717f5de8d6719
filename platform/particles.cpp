/*
 * Simulates a pool of particles and turns it into one mesh of camera-facing sprites. Play starts a
 * cycle on the effects in the object's subtree; Update then runs Simulate, which ages and moves
 * the pool and calls Emit for bursts and steady emission, and LateUpdate runs BuildMesh, which
 * writes the living particles into the mesh. OnCreate must come first, as it makes the mesh, the
 * renderer and the seeded random stream. Positions are kept in world or object space as
 * Settings.WorldSpace says. The presets at the end are ready-made settings.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace {

/// Inverse of an affine matrix (rotation, scale, translation); a singular one gives the identity.
Matrix4 AffineInverse(const Matrix4& a) {
  const float* m = a.m;
  // The 3x3 part, column-major: element (row r, column c) is m[c * 4 + r].
  const float a00 = m[0], a10 = m[1], a20 = m[2], a01 = m[4], a11 = m[5], a21 = m[6], a02 = m[8],
              a12 = m[9], a22 = m[10];
  // Cofactors divided by the determinant invert the 3x3 part; the new translation is minus that
  // inverse applied to the old one. A scale of 2 with a move of 6 along x gives 0.5 and -3, so x =
  // 10 goes back to 10 * 0.5 - 3 = 2.
  const float c00 = a11 * a22 - a12 * a21, c01 = a02 * a21 - a01 * a22, c02 = a01 * a12 - a02 * a11;
  const float c10 = a12 * a20 - a10 * a22, c11 = a00 * a22 - a02 * a20, c12 = a02 * a10 - a00 * a12;
  const float c20 = a10 * a21 - a11 * a20, c21 = a01 * a20 - a00 * a21, c22 = a00 * a11 - a01 * a10;
  const float det = a00 * c00 + a01 * c10 + a02 * c20;
  Matrix4 r;
  if (std::fabs(det) < 1e-12f) return r;
  const float k = 1 / det;
  r.m[0] = c00 * k, r.m[4] = c01 * k, r.m[8] = c02 * k;
  r.m[1] = c10 * k, r.m[5] = c11 * k, r.m[9] = c12 * k;
  r.m[2] = c20 * k, r.m[6] = c21 * k, r.m[10] = c22 * k;
  const Vector3 t{m[12], m[13], m[14]};
  const Vector3 inverseT = r.MultiplyVector(t);
  r.m[12] = -inverseT.x, r.m[13] = -inverseT.y, r.m[14] = -inverseT.z;
  return r;
}

/// A random direction within `spreadDegrees` of unit `axis`, uniform over the cone's cap.
Vector3 InCone(RandomStream& random, Vector3 axis, float spreadDegrees) {
  const float cosMax = std::cos(std::clamp(spreadDegrees, 0.0f, 180.0f) * math::Deg2Rad);
  // A cap's area grows linearly with its height, so a uniform cosine, not a uniform angle, spreads
  // directions evenly. At 60 degrees cosMax is 0.5, and a draw of 0.5 gives cosTheta 0.75, about
  // 41 degrees off the axis.
  const float cosTheta = 1 - random.Value() * (1 - cosMax);
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = random.Value() * 2 * math::Pi;
  // Any two directions at right angles to the axis.
  const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
  // The helper switches away from up for a nearly vertical axis, where the cross product would
  // shrink towards zero and could not be normalised.
  const Vector3 u = Vector3::Cross(helper, axis).Normalized();
  const Vector3 v = Vector3::Cross(axis, u);
  return axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
}

Vector3 RandomUnit(RandomStream& random) { return InCone(random, Vector3::Up(), 180); }

constexpr int VerticesPer(EParticleSprite s) { return s == EParticleSprite::HEXAGON ? 6 : 4; }
constexpr int IndicesPer(EParticleSprite s) { return s == EParticleSprite::HEXAGON ? 12 : 6; }

}  // namespace

// --- Play and stop -------------------------------------------------------------------------------

template <class F>
void ParticleEffect::ForEachInTree(F&& visit) {
  // Depth-first with an explicit stack. Children are pushed last to first, so the first child is
  // popped, and visited, first.
  std::vector<Transform*> stack{&transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (ParticleEffect* effect : t->gameObject().GetComponents<ParticleEffect>()) visit(*effect);
    for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
  }
}

void ParticleEffect::Play() {
  ForEachInTree([](ParticleEffect& e) { e.PlayThis(); });
}

void ParticleEffect::Stop(bool clear) {
  ForEachInTree([clear](ParticleEffect& e) { e.StopThis(clear); });
}

void ParticleEffect::Clear() {
  ForEachInTree([](ParticleEffect& e) { e.alive.clear(); });
}

int ParticleEffect::TotalParticleCount() {
  int total = 0;
  ForEachInTree([&total](ParticleEffect& e) { total += e.ParticleCount(); });
  return total;
}

void ParticleEffect::PlayThis() {
  // Playing an effect that is still emitting changes nothing. Once emission has ended, a new cycle
  // starts even while old particles live, and they stay in the pool.
  if (emitting) return;
  ReservePool();
  // Simulate walks the bursts with one forward index, so they have to be in time order; the stable
  // sort keeps equal times in the order given.
  std::stable_sort(Settings.Bursts.begin(), Settings.Bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.Time < b.Time; });
  playing = emitting = true;
  // A start delay is a negative cycle time: with 0.5 the clock runs from -0.5, and Simulate emits
  // nothing until it reaches 0.
  cycleTime = -std::max(Settings.StartDelay, 0.0f);
  emitCarry = 0;
  nextBurst = 0;
}

void ParticleEffect::StopThis(bool clear) {
  // Without clear, the living particles keep moving in Simulate until they age out.
  playing = emitting = false;
  if (clear) alive.clear();
}

void ParticleEffect::ReservePool() {
  const int capacity = std::max(Settings.MaxParticles, 0);
  alive.reserve(capacity);
  if (mesh) {
    const std::size_t vertices = static_cast<std::size_t>(capacity) * 6,
                      indices = static_cast<std::size_t>(capacity) * 12;
    mesh->Positions.reserve(vertices);
    mesh->Normals.reserve(vertices);
    mesh->Colors.reserve(vertices);
    mesh->Indices.reserve(indices);
  }
}

// --- Frame steps ---------------------------------------------------------------------------------

void ParticleEffect::OnCreate() {
  // Seeded here and not in PlayThis: a second play draws on from where the first left off, so its
  // particles differ.
  random = RandomStream(Settings.Seed);
  mesh = std::make_shared<Mesh>();
  material = std::make_shared<Material>();
  material->Name = Name() + " particles";
  material->Lit = false;
  material->Transparent = true;
  material->DoubleSided = true;
  material->UseVertexColor = true;
  MeshRenderer& r = gameObject().AddComponent<MeshRenderer>(mesh, material);
  r.Visible = false;
  renderer = &r;
  ReservePool();
}

void ParticleEffect::Start() {
  // PlayThis, not Play: effects on child objects follow their own PlayOnStart.
  if (Settings.PlayOnStart) PlayThis();
}

void ParticleEffect::Update() { Simulate(scene().Time().DeltaTime); }

void ParticleEffect::LateUpdate() { BuildMesh(); }

void ParticleEffect::Simulate(float deltaTime) {
  const float dt = std::max(deltaTime, 0.0f);
  const ParticleEffectSettings& s = Settings;

  // Move and age what lives; the dead are swapped out (order does not matter to the look).
  Vector3 gravity{0, -s.Gravity, 0};
  // Gravity pulls down in the world, so for particles kept in object space it is taken into that
  // space, anew each step because the object may have turned.
  if (!s.WorldSpace) gravity = AffineInverse(transform().LocalToWorld()).MultiplyVector(gravity);
  // A linear step of drag: Drag 2.2 over 0.1 s keeps 0.78 of the velocity. The floor at 0 stops a
  // long step from reversing it.
  const float keep = std::max(0.0f, 1 - s.Drag * dt);
  for (std::size_t i = 0; i < alive.size();) {
    Particle& p = alive[i];
    p.Age += dt;
    if (p.Age >= p.Lifetime) {
      // The last particle moves into this slot and i stays put, so that one too is aged this step.
      p = alive.back();
      alive.pop_back();
      continue;
    }
    p.Velocity = (p.Velocity + gravity * dt) * keep;
    p.Position += p.Velocity * dt;
    p.Spin += p.SpinSpeed * dt;
    ++i;
  }

  if (emitting) {
    const float before = cycleTime;
    cycleTime += dt;
    // The floor keeps the loop below finite: each looping pass takes duration off cycleTime, and 0
    // would take off nothing.
    const float duration = std::max(s.Duration, 1e-3f);
    // Loop, in case one frame covers the end of a cycle (and, looping, the start of the next).
    float from = before;
    // With Duration 1 and Looping, a step of 0.1 from 0.95 takes two passes: 0.95 to 1 ends the
    // old cycle, then cycleTime becomes 0.05 and the new cycle emits for 0 to 0.05.
    while (emitting && cycleTime >= 0) {
      const float to = std::min(cycleTime, duration);
      while (nextBurst < s.Bursts.size() && s.Bursts[nextBurst].Time <= to)
        Emit(s.Bursts[nextBurst++].Count);
      // Only time after the delay counts, and fractions carry over: 16 per second over 0.1 s is
      // 1.6, so one is born and 0.6 waits for the next step.
      emitCarry += std::max(s.EmissionRate, 0.0f) * std::max(0.0f, to - std::max(from, 0.0f));
      const int count = static_cast<int>(emitCarry);
      emitCarry -= count;
      Emit(count);
      if (cycleTime < duration) break;
      if (s.Looping) {
        cycleTime -= duration;
        from = 0;
        nextBurst = 0;
        if (cycleTime <= 0) {  // ended exactly on the cycle: the next one starts next frame
          cycleTime = 0;
          // Bursts at time 0 of the new cycle go out now, as they would at any other start.
          while (nextBurst < s.Bursts.size() && s.Bursts[nextBurst].Time <= 0)
            Emit(s.Bursts[nextBurst++].Count);
          break;
        }
      } else {
        emitting = false;
      }
    }
  }
  if (!emitting && alive.empty()) playing = false;
}

void ParticleEffect::Emit(int count) {
  if (count <= 0) return;
  const ParticleEffectSettings& s = Settings;
  const std::size_t capacity = static_cast<std::size_t>(std::max(s.MaxParticles, 0));
  const Vector3 axis = s.Direction.SqrLength() > 0 ? s.Direction.Normalized() : Vector3::Up();
  const Matrix4 toWorld = transform().LocalToWorld();
  const Matrix4 toLocal = s.WorldSpace ? Matrix4::Identity() : AffineInverse(toWorld);
  const Vector3 origin = transform().Position();
  const Quaternion rotation = s.AlignToWorld ? Quaternion::Identity() : transform().Rotation();
  for (int k = 0; k < count; ++k) {
    // Within the pool's capacity only: the vector never grows past what was reserved.
    if (alive.size() >= capacity || alive.size() >= alive.capacity()) {
      // The rest of the batch is counted, not queued: 30 asked for with 10 slots free gives 10
      // births and 20 dropped.
      dropped += count - k;
      return;
    }
    Vector3 position, direction;
    switch (s.Shape) {
      case EParticleShape::SPHERE: {
        const Vector3 out = RandomUnit(random);
        // The cube root spreads births evenly through the ball's volume: an eighth of them fall
        // within half the radius, as cbrt(0.125) = 0.5.
        position = out * (s.ShapeRadius * std::cbrt(random.Value()));
        direction = out;
        break;
      }
      case EParticleShape::RING: {
        const float a = random.Value() * 2 * math::Pi;
        position = {s.ShapeRadius * std::cos(a), 0, s.ShapeRadius * std::sin(a)};
        direction = InCone(random, axis, s.SpreadAngle);
        break;
      }
      case EParticleShape::POINT:
        direction = InCone(random, axis, s.SpreadAngle);
        break;
    }
    Particle p;
    const float speed = random.Range(s.StartSpeedMin, s.StartSpeedMax);
    // Born in world space (the shape scaled with the object unless aligned to the world axes),
    // then taken into the object's space when the effect simulates there.
    p.Position = s.AlignToWorld ? origin + position : toWorld.MultiplyPoint(position);
    // Only the rotation acts here, so a scaled object does not throw its particles faster. In
    // object space the scale is then divided out: at scale 2 a speed of 4 is stored as 2 and drawn
    // as 4 again.
    p.Velocity = rotation * direction * speed;
    if (!s.WorldSpace) {
      p.Position = toLocal.MultiplyPoint(p.Position);
      p.Velocity = toLocal.MultiplyVector(p.Velocity);
    }
    // At least 1 ms, because BuildMesh divides the age by it.
    p.Lifetime = std::max(random.Range(s.LifetimeMin, s.LifetimeMax), 1e-3f);
    p.Size = 1 - std::clamp(s.SizeRandomness, 0.0f, 1.0f) * random.Value();
    p.Spin = random.Value() * 360;
    p.SpinSpeed =
        random.Range(s.SpinSpeedMin, s.SpinSpeedMax) * (random.Value() < 0.5f ? -1.0f : 1.0f);
    alive.push_back(p);
  }
}

// --- Drawing -------------------------------------------------------------------------------------

void ParticleEffect::BuildMesh(const Camera* camera) {
  if (!mesh) return;
  MeshRenderer* r = renderer.Get();
  if (alive.empty()) {
    // Emptied and applied once, when the last particle has gone; the flag spares later idle frames
    // another Apply.
    if (meshShowsParticles) {
      mesh->Positions.clear();
      mesh->Normals.clear();
      mesh->Colors.clear();
      mesh->Indices.clear();
      mesh->Apply();
      meshShowsParticles = false;
    }
    if (r) r->Visible = false;
    return;
  }
  if (!camera) {
    Camera* cached = viewer.Get();
    if (!cached || !cached->IsActiveAndEnabled()) {
      cached = Camera::Main(scene());
      viewer = cached;
    }
    camera = cached;
  }
  // The camera looks along its +z with +y up and its +x to the screen's right.
  const Quaternion view = camera ? camera->transform().Rotation() : Quaternion::Identity();
  const Vector3 right = view * Vector3::Right(), up = view * Vector3::Up(),
                back = view * Vector3{0, 0, -1};

  const ParticleEffectSettings& s = Settings;
  const Matrix4 toWorld = transform().LocalToWorld();
  // The mesh sits under the object's transform, so corners worked out in world space go through
  // its inverse first and the two cancel.
  const Matrix4 toLocal = AffineInverse(toWorld);
  const int perVertex = VerticesPer(s.Sprite), perIndex = IndicesPer(s.Sprite);
  const std::size_t n = alive.size();
  mesh->Positions.resize(n * perVertex);
  mesh->Normals.resize(n * perVertex);
  mesh->Colors.resize(n * perVertex);
  mesh->Indices.resize(n * perIndex);
  const Vector3 normal = toLocal.MultiplyVector(back).Normalized();
  const float aspect = s.Aspect > 0 ? s.Aspect : 1.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Particle& p = alive[i];
    const float life = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
    const float size = (s.StartSize + (s.EndSize - s.StartSize) * life) * p.Size;
    const Color color = Color::Lerp(s.StartColor, s.EndColor, life);
    const Vector3 centre = s.WorldSpace ? p.Position : toWorld.MultiplyPoint(p.Position);
    const float spin = p.Spin * math::Deg2Rad, c = std::cos(spin), sn = std::sin(spin);
    // Half-extents of the sprite, turned by the spin within the camera's plane: at 90 degrees x
    // points up and y to the left.
    const Vector3 x = (right * c + up * sn) * (size * 0.5f);
    const Vector3 y = (up * c - right * sn) * (size * 0.5f);
    const std::size_t v = i * perVertex;
    const auto put = [&](std::size_t k, Vector3 world) {
      mesh->Positions[v + k] = toLocal.MultiplyPoint(world);
      mesh->Normals[v + k] = normal;
      mesh->Colors[v + k] = color;
    };
    std::uint32_t* index = mesh->Indices.data() + i * perIndex;
    const auto base = static_cast<std::uint32_t>(v);
    if (s.Sprite == EParticleSprite::HEXAGON) {
      for (int k = 0; k < 6; ++k) {
        const float a = k * (math::Pi / 3);
        put(k, centre + x * std::cos(a) + y * std::sin(a));
      }
      for (std::uint32_t k = 0; k < 4; ++k) {  // a fan from the first corner
        index[k * 3] = base;
        index[k * 3 + 1] = base + k + 1;
        index[k * 3 + 2] = base + k + 2;
      }
    } else {
      // Aspect is width over height and changes the height only: size 0.55 at aspect 2 is 0.55
      // wide and 0.275 high.
      const Vector3 h = y / aspect;
      put(0, centre - x - h);
      put(1, centre + x - h);
      put(2, centre + x + h);
      put(3, centre - x + h);
      const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) index[k] = base + quad[k];
    }
  }
  mesh->Apply();
  meshShowsParticles = true;
  if (r) r->Visible = true;
}

// --- Presets -------------------------------------------------------------------------------------

ParticleEffectSettings GroundHitDust() {
  ParticleEffectSettings s;
  s.AlignToWorld = true;  // it rides on the ball, which rolls
  s.MaxParticles = 48;
  s.Duration = 0.3f;
  s.EmissionRate = 0;
  // 18 at time 0 and no steady emission. The pool of 48 holds two overlapping puffs (36); a third
  // on top of them would lose 6.
  s.Bursts = {{0, 18}};
  s.LifetimeMin = 0.5f, s.LifetimeMax = 0.9f;
  s.StartSpeedMin = 1.2f, s.StartSpeedMax = 3.2f;
  s.SpreadAngle = 65;
  s.Gravity = 2.5f;
  s.Drag = 2.2f;
  s.StartSize = 0.28f, s.EndSize = 0.7f;
  s.SizeRandomness = 0.35f;
  s.StartColor = Color::FromHex(0xF5DFA6, 0.9f);
  s.EndColor = Color::FromHex(0xF0D490, 0);
  s.SpinSpeedMin = 20, s.SpinSpeedMax = 90;
  s.Shape = EParticleShape::RING;
  s.ShapeRadius = 0.25f;
  s.Sprite = EParticleSprite::HEXAGON;
  s.Seed = 11;
  return s;
}

ParticleEffectSettings GoalMoney() {
  ParticleEffectSettings s;
  s.AlignToWorld = true;  // it rides on the ball, which rolls
  s.MaxParticles = 90;
  s.Duration = 1.2f;
  s.EmissionRate = 30;
  // 30 at once plus 30 per second for 1.2 s makes about 66 in a cycle. The shortest life outlasts
  // the emission, so they can all be alive together, still under the cap of 90.
  s.Bursts = {{0, 30}};
  s.LifetimeMin = 2.0f, s.LifetimeMax = 3.0f;
  s.StartSpeedMin = 5, s.StartSpeedMax = 9;
  s.SpreadAngle = 35;
  s.Gravity = 5;
  s.Drag = 0.9f;  // banknotes flutter: air slows them a lot
  s.StartSize = 0.55f, s.EndSize = 0.5f;
  s.Aspect = 2;
  s.StartColor = Color::FromHex(0x4CDB5A);
  s.EndColor = Color::FromHex(0x2FBF4A, 0);
  s.SpinSpeedMin = 90, s.SpinSpeedMax = 300;
  s.Shape = EParticleShape::SPHERE;
  s.ShapeRadius = 0.6f;
  s.Direction = Vector3::Up();
  s.Seed = 23;
  return s;
}

ParticleEffectSettings GoalCoins() {
  ParticleEffectSettings s;
  s.AlignToWorld = true;  // it rides on the ball, which rolls
  s.MaxParticles = 60;
  s.Duration = 0.8f;
  s.EmissionRate = 25;
  s.Bursts = {{0, 25}};
  s.LifetimeMin = 1.5f, s.LifetimeMax = 2.2f;
  s.StartSpeedMin = 6, s.StartSpeedMax = 10;
  s.SpreadAngle = 30;
  s.Gravity = 9.8f;
  s.Drag = 0.2f;
  s.StartSize = 0.4f, s.EndSize = 0.35f;
  s.StartColor = Color::FromHex(0xFFD23F);
  s.EndColor = Color::FromHex(0xFFB000, 0.2f);
  s.SpinSpeedMin = 60, s.SpinSpeedMax = 240;
  s.Sprite = EParticleSprite::HEXAGON;
  s.Seed = 37;
  return s;
}

ParticleEffectSettings SpecialCoinGlow() {
  ParticleEffectSettings s;
  s.MaxParticles = 40;
  s.Duration = 1;
  s.Looping = true;
  // 16 per second, each living at most 1.3 s, keeps about 21 alive, well below the cap of 40.
  s.EmissionRate = 16;
  s.LifetimeMin = 0.8f, s.LifetimeMax = 1.3f;
  s.StartSpeedMin = 0.2f, s.StartSpeedMax = 0.6f;
  s.Gravity = -0.6f;  // sparkles drift upwards
  s.StartSize = 0.32f, s.EndSize = 0.04f;
  s.SizeRandomness = 0.4f;
  s.StartColor = Color::FromHex(0xFFF27A, 0.95f);
  s.EndColor = Color::FromHex(0xFF9A1F, 0);
  s.SpinSpeedMin = 45, s.SpinSpeedMax = 180;
  s.WorldSpace = false;  // the glow stays with its coin
  s.Shape = EParticleShape::SPHERE;
  s.ShapeRadius = 0.7f;
  s.Sprite = EParticleSprite::HEXAGON;
  s.Seed = 41;
  return s;
}
