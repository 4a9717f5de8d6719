/*
 * Builds the goal list once at start-up, skipping children without a Goal, and later clears the
 * coin on exactly those goals; children added afterwards are not picked up.
 */
#include "kick/goals_holder.h"

#include "kick/goal.h"
#include "kick/road.h"
#include "platform/log.h"

namespace Code::Game::Util {

void GoalsHolder::Start() {
  for (Transform* child : transform().Children()) {
    Goal* goal = child->gameObject().GetComponent<Goal>();
    if (!goal) {
      Debug::LogWarning("GoalsHolder " + Name() + ": child " + child->gameObject().Name() +
                        " has no Goal");
      continue;
    }
    goals.push_back(goal);
  }
  Road::Instance().GoalsHolders.push_back(this);
}

void GoalsHolder::DisableAllGoals() {
  for (Goal* goal : goals)
    if (goal) goal->SetHasSpecialCurrency(false);
}

}  // namespace Code::Game::Util
