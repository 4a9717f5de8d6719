/*
 * Keeps a goal's coin flag and its glow in step, storing the flag even when no effect is assigned.
 */
#include "kick/goal.h"

#include "platform/game_object.h"
#include "platform/particles.h"

namespace Code::Game {

void Goal::SetHasSpecialCurrency(bool value) {
  hasSpecialCurrency = value;
  if (!particles) return;
  if (value) {
    particles->gameObject().SetActive(true);
    particles->Play();
  } else {
    // Hiding reverses the order of showing: stop first, deactivate last.
    particles->Stop(true);
    particles->gameObject().SetActive(false);
  }
}

void Goal::Start() {
  if (!particles) return;
  particles->Stop(true);
  particles->gameObject().SetActive(false);
}

}  // namespace Code::Game
