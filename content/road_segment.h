// The road segment template: one stretch of road with its ground, sand bumps ("BounceDune") and
// goal groups (triggers on "Goal"), its visuals, and a child tagged "SpawnPoint" at its far end.
// The GameController copies it whenever the ball comes within 750 units of the last spawn point.
#pragma once

#include <memory>

#include "content/tuning.h"
#include "platform/scene.h"

struct WorldMaterials;

/// A template that builds a fresh segment (segment space: z from 0 to the road's length).
/// Without visuals (headless benchmarks) only the colliders and behaviours are made.
SceneTemplate MakeRoadSegmentTemplate(const ShotTuning& tuning,
                                      std::shared_ptr<WorldMaterials> materials);
