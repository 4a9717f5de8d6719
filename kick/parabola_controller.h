// The parabola path the kicked ball follows: marker points, speed and the flight animation flag.
#pragma once

#include "platform/component.h"

namespace Code::Game::Parabola {

class ParabolaController : public Behaviour {
 public:
  float Speed = 1;        // units per second along the path
  bool Animation = false; // true while a flight follows the path
};

}  // namespace Code::Game::Parabola
