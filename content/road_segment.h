// The road segment template: one stretch of road with its ground, sand bumps ("BounceDune") and
// goal groups (triggers on "Goal"), its visuals, and a child tagged "SpawnPoint" at its far end.
// The GameController copies it whenever the ball comes within 750 units of the last spawn point.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "content/tuning.h"
#include "content/world_visuals.h"
#include "platform/scene.h"

/// Makes the visuals of the road template's next copy a piece a frame (its late step), ahead of
/// need, so the frame a segment is added builds only its colliders and objects. A behaviour on the
/// road's holder; the template hands it each next copy's visuals and takes them when it copies.
class SegmentWorkshop : public Behaviour {
 public:
  void Prepare(SegmentVisualDef def) { next.emplace(std::move(def)); }
  /// The visuals prepared for the copy of `seed` (made or partly made), if those are the ones.
  std::optional<SegmentVisualsMaker> Take(std::uint32_t seed);
  void LateUpdate() override;

 private:
  std::optional<SegmentVisualsMaker> next;
};

/// A template that builds a fresh segment (segment space: z from 0 to the road's length).
/// Without visuals (headless benchmarks) only the colliders and behaviours are made. With a
/// workshop, each copy's visuals are made ahead while the one before it is on the road.
SceneTemplate MakeRoadSegmentTemplate(const ShotTuning& tuning,
                                      std::shared_ptr<WorldMaterials> materials,
                                      SegmentWorkshop* workshop = nullptr);
