// The coach card of the player-card menu: the profile's coach on its card background with its live
// picture and name. It follows the profile's coach in its frame step, so a coach chosen in the
// carousel shows at once. A behaviour on the card's node.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "platform/component.h"

class RawImage;
class Text;

namespace Code::Game::UI {

class PlayercardCoachCard : public Behaviour {
 public:
  // --- scene data ---
  RawImage* background = nullptr;
  RawImage* picture = nullptr;
  Text* coachName = nullptr;

  void Update() override;
  /// Shows `coach` (none: the catalogue's first, as the coach card does before one is chosen).
  void Show(const std::shared_ptr<Coach>& coach);
  const std::shared_ptr<Coach>& Shown() const { return shown; }

 private:
  std::shared_ptr<Coach> shown;
};

}  // namespace Code::Game::UI
