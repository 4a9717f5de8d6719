// The camera rig: the main virtual camera following the ball, and the menus' views.
#pragma once

#include "core/singleton.h"

namespace Code::Game::Camera {

class CameraController : public Util::Singleton<CameraController> {
 protected:
  void OnCreate() override {}  // not registered at creation: found by search on first use
};

}  // namespace Code::Game::Camera
