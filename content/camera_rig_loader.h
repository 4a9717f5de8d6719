// Loads the camera rig's authored shots and moves from content/cameras.json: the close-up virtual
// cameras of the customisation menus (position, the point they look at, field of view) and the
// blend timelines between the views (from, to, an optional middle camera, length and easing).
// A bad entry is reported with file, line and key and skipped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/tween.h"

class ContentFile;

struct CameraShotDef {
  std::string Name;
  Vector3 Position;        // world, units
  Vector3 Target;          // world point the camera looks at
  float FieldOfView = 45;  // vertical, degrees
};

struct CameraTimelineDef {
  std::string Name, From, To, Via;  // Via empty: a straight move
  float Length = 1;                 // s
  EEase Easing = EEase::IN_OUT_SINE;
};

struct CameraRigContent {
  std::vector<CameraShotDef> Cameras;
  std::vector<CameraTimelineDef> Timelines;
};

CameraRigContent LoadCameraRig(const std::filesystem::path& file);
CameraRigContent ParseCameraRig(const ContentFile& file);
