#include "kick/ball.h"

namespace Code::Game::Parabola {

void Ball::OnCreate() {
  Singleton::OnCreate();
  startPosition = transform().Position();
}

void Ball::Reset() { transform().SetPosition(startPosition); }

}  // namespace Code::Game::Parabola
