// Tuning of the shot, read from content/tuning.json: gravity, the ball's body, the parabola's
// marker points and speed, the steering range, the surfaces and the road segment (its dunes and
// goal groups). A missing or bad value keeps the default here, with the error logged.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/math.h"

class ContentFile;

struct BallTuning {
  float Radius = 0.11f;      // m
  float Mass = 1.1f;         // kg; with the first bounce's push it sets how far the ball runs
  float Drag = 0.18f;        // 1/s
  float AngularDrag = 0.6f;  // 1/s
  float Bounciness = 0.55f;
  float Friction = 0.6f;
  Vector3 Start{0, 0.11f, 0.6f};
  float RotationsPerMinute = 100;
};

struct SurfaceTuning {
  float Bounciness = 0.35f;
  float Friction = 0.7f;
};

struct DuneTuning {
  float X = 0, Z = 0, Width = 9, Length = 9, Height = 1;
};

struct GoalTuning {
  float X = 0, Z = 0;
};

struct RoadTuning {
  float Length = 500;       // m per segment
  float FirstSpawnZ = 500;  // where the first spawn point stands
  std::vector<DuneTuning> Dunes;
  std::vector<std::vector<GoalTuning>> GoalGroups;
};

struct ShotTuning {
  Vector3 Gravity{0, -9.81f, 0};
  BallTuning Ball;
  float ParabolaSpeed = 18;  // m/s along the path at power 0
  std::vector<Vector3> ParabolaPoints{{0, 0.11f, 0.6f}, {0, 8.5f, 22}, {0, 0.11f, 45}};
  Vector2 MinMaxPos{-12, 12};
  SurfaceTuning Ground;
  SurfaceTuning Dune{0.5f, 0.5f};
  RoadTuning Road;
};

ShotTuning LoadShotTuning(const std::filesystem::path& file);
ShotTuning ParseShotTuning(const ContentFile& file);
