// A perspective camera on a scene object: looks along its transform's +z with +y up. The main
// camera (tag "MainCamera") draws to the screen; a camera with a TargetTexture draws into it
// (the coach card's live picture). The renderer reads cameras in frame step 7.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/texture.h"

class Camera : public Behaviour {
 public:
  /// The first active, enabled camera tagged "MainCamera" in `scene`, or nullptr.
  static Camera* Main(const Scene& scene);

  float FieldOfView = 60;    // vertical, degrees
  float NearClip = 0.3f;     // units
  float FarClip = 1000;      // units
  float Aspect = 9.0f / 16;  // width / height; the application keeps it equal to the screen's
  Color ClearColor{0.55f, 0.78f, 0.95f, 1};
  bool ClearToSky = true;                   // draw the sky gradient instead of a flat clear colour
  std::uint32_t CullingMask = 0xffffffffu;  // bit per layer index
  int Depth = 0;                            // cameras draw in increasing depth
  std::shared_ptr<RenderTexture> TargetTexture;
  /// A render-texture camera films one frame in RefreshEvery (the picture keeps the last one in
  /// between), on the frames where the frame count plus RefreshPhase divides evenly: several small
  /// pictures can take turns instead of all costing every frame. Screen cameras draw every frame.
  int RefreshEvery = 1;
  int RefreshPhase = 0;

  ERenderRole RenderRole() const override { return ERenderRole::CAMERA; }

  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix() const;
  /// World point to screen pixels (origin bottom left) on a w x h target; z is the distance along
  /// the view direction (negative behind the camera).
  Vector3 WorldToScreenPoint(Vector3 world, int width, int height) const;
};
