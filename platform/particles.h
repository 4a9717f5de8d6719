// Particle effects: bursts and streams of small camera-facing sprites (ground dust, goal money and
// coins, the special coin's glow). A ParticleEffect is a behaviour on its own object; it simulates
// in its frame step (step 3, scaled time) from a fixed pool, and rebuilds its mesh after the frame
// (step 6, once the camera has moved) for the renderer to draw like any other mesh (step 7).
// Play and Stop reach the effects on descendant objects too, so one call drives a whole effect
// tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/numbers.h"

class Camera;
class Material;
class Mesh;
class MeshRenderer;

/// Where new particles are born, in the effect object's space.
enum class EParticleShape {
  POINT,   // at the object's origin, flying within the cone around Direction
  SPHERE,  // inside a ball of ShapeRadius, flying straight out from its centre
  RING,    // on a circle of ShapeRadius in the object's x-z plane, flying within the cone
};

/// The outline of one sprite.
enum class EParticleSprite {
  QUAD,     // a rectangle Size wide and Size / Aspect high (4 vertices, 2 triangles)
  HEXAGON,  // a flat-topped hexagon Size across (6 vertices, 4 triangles): coins, sparkles
};

/// A number of particles released at once, Time seconds into each emission cycle.
struct ParticleBurst {
  float Time = 0;
  int Count = 10;
};

/// How an effect looks and moves. Units: metres, seconds, degrees; colours 0..1.
struct ParticleEffectSettings {
  int MaxParticles = 64;    // the pool: emission beyond it is dropped, nothing is allocated later
  float Duration = 1;       // seconds of one emission cycle
  bool Looping = false;     // a looping effect starts a new cycle at the end of each one
  float StartDelay = 0;     // seconds from Play to the first cycle
  float EmissionRate = 10;  // particles per second during a cycle (0: bursts only)
  std::vector<ParticleBurst> Bursts;
  float LifetimeMin = 1, LifetimeMax = 1;      // seconds, drawn per particle
  float StartSpeedMin = 1, StartSpeedMax = 2;  // metres per second, drawn per particle
  Vector3 Direction = Vector3::Up();           // the cone's axis, in the object's space
  float SpreadAngle = 25;  // the cone's half-angle, degrees (0: all along Direction)
  float Gravity = 0;       // metres per second squared, pulling along world -y (negative: rises)
  float Drag = 0;          // per second: speed falls by this share each second
  float StartSize = 0.2f, EndSize = 0.2f;  // metres across, eased linearly over the life
  float SizeRandomness = 0;                // 0..1: each particle's size is scaled by 1 - r .. 1
  float Aspect = 1;                        // width / height of a QUAD sprite (2: a banknote)
  Color StartColor = Color::White(), EndColor{1, 1, 1, 0};  // over the life; alpha fades with it
  float SpinSpeedMin = 0, SpinSpeedMax = 0;  // degrees per second about the view axis
  bool WorldSpace = true;  // true: particles stay where they were born when the object moves
  /// True: Direction and the shape are taken along world axes whatever the object's rotation, so
  /// an effect riding on a rolling ball still puffs upwards. False: they turn with the object.
  bool AlignToWorld = false;
  EParticleShape Shape = EParticleShape::POINT;
  float ShapeRadius = 0.5f;  // metres, for SPHERE and RING
  EParticleSprite Sprite = EParticleSprite::QUAD;
  bool PlayOnStart = false;  // plays itself before its first frame
  std::uint64_t Seed = 1;    // the effect's own random stream (the game's shared one is untouched)
};

/// One live particle (positions in world or object space as the settings say).
struct Particle {
  Vector3 Position;               // metres
  Vector3 Velocity;               // metres per second
  float Age = 0, Lifetime = 1;    // seconds
  float Size = 1;                 // scale of the settings' size, from SizeRandomness
  float Spin = 0, SpinSpeed = 0;  // degrees, degrees per second
};

/// A particle system on its object. Adds its own MeshRenderer (unlit, alpha blended, vertex
/// coloured) at creation; the mesh is empty and hidden while no particle lives.
///
/// States: stopped -> Play() -> playing (emitting cycles) -> a non-looping cycle ends -> playing
/// until its last particle dies -> stopped. Stop() ends emission at once. Play() while a cycle is
/// still emitting changes nothing; after a cycle ended (particles may still fly) it starts a new
/// one.
class ParticleEffect : public Behaviour {
 public:
  ParticleEffect() = default;
  explicit ParticleEffect(ParticleEffectSettings settings) : Settings(std::move(settings)) {}

  /// Edit before playing; MaxParticles is taken at creation and at each Play (the pool grows then).
  ParticleEffectSettings Settings;

  /// Starts emission here and on every ParticleEffect of descendant objects (active or not).
  void Play();
  /// Stops emission here and on descendants; `clear` also removes every particle on show.
  void Stop(bool clear = true);
  /// Removes every particle on show here and on descendants; emission goes on.
  void Clear();

  /// Emitting, or a finished cycle's particles still alive (this effect only).
  bool IsPlaying() const { return playing; }
  /// A cycle is running and releasing particles (this effect only).
  bool IsEmitting() const { return emitting; }
  /// Live particles of this effect (not its descendants').
  int ParticleCount() const { return static_cast<int>(alive.size()); }
  /// Live particles of this effect and all its descendant effects.
  int TotalParticleCount();
  /// Particles that could not be born because the pool was full (this effect, since creation).
  int DroppedCount() const { return dropped; }
  const std::vector<Particle>& Particles() const { return alive; }

  /// Simulates `deltaTime` seconds (the frame step calls it with the scaled delta).
  void Simulate(float deltaTime);
  /// Rebuilds the sprite mesh facing `viewer` (nullptr: the main camera, or facing -z without one).
  void BuildMesh(const Camera* viewer = nullptr);
  MeshRenderer* Renderer() const { return renderer.Get(); }
  const std::shared_ptr<Mesh>& SpriteMesh() const { return mesh; }

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void PlayThis();
  void StopThis(bool clear);
  template <class F>
  void ForEachInTree(F&& visit);
  void Emit(int count);
  void ReservePool();

  std::vector<Particle> alive;  // capacity MaxParticles, reserved at creation and Play
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  Handle<MeshRenderer> renderer;
  Handle<Camera> viewer;  // cached main camera, looked up again when it goes
  RandomStream random{1};
  float cycleTime = 0;        // seconds into the current cycle (negative during StartDelay)
  float emitCarry = 0;        // fractional particles owed by EmissionRate
  std::size_t nextBurst = 0;  // first burst of this cycle not yet released
  int dropped = 0;
  bool playing = false, emitting = false;
  bool meshShowsParticles = false;
};

// --- Presets -------------------------------------------------------------------------------------
// Bright looks for the game's effects; content code may adjust a copy. Sizes suit the 1.8 m player.

/// A puff of sand at the ball's ground contact: one burst, out and up in a ring, gone in 0.9 s.
ParticleEffectSettings GroundHitDust();
/// Banknotes flying up out of a goal and fluttering down (green, spinning, about 2.5 s).
ParticleEffectSettings GoalMoney();
/// Gold coins thrown up from a goal, falling fast (about 2 s).
ParticleEffectSettings GoalCoins();
/// A looping golden shimmer round the special coin of a goal.
ParticleEffectSettings SpecialCoinGlow();
