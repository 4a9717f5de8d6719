// A group of goals on a road segment: collects the goals of its direct children at start-up and
// registers itself with the Road, which hands out special coins before each kick.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Code::Game {
class Goal;
}

namespace Code::Game::Util {

class GoalsHolder : public Behaviour {
 public:
  std::vector<Goal*> goals;

  void Start() override;
  /// Takes the special coin from every goal of the group.
  void DisableAllGoals();
};

}  // namespace Code::Game::Util
