// The coach card of the player-card menu: the profile's coach on its card background with its live
// picture and name. It follows the profile's coach in its frame step, so a coach chosen in the
// carousel shows at once; a player who has not chosen one sees an empty card. A behaviour on the
// card's node.
#pragma once

#include <memory>

#include "core/catalogue.h"
#include "platform/component.h"

class RawImage;
class Text;
class Texture;

namespace Code::Game::UI {

class PlayercardCoachCard : public Behaviour {
 public:
  // --- scene data ---
  RawImage* background = nullptr;
  RawImage* picture = nullptr;
  Text* coachName = nullptr;
  std::shared_ptr<Texture> noCoachBackground;  // the empty card, shown while there is no coach

  void Update() override;
  /// Shows `coach`; none shows the empty card, with no picture and no name.
  void Show(const std::shared_ptr<Coach>& coach);
  const std::shared_ptr<Coach>& Shown() const { return shown; }

 private:
  std::shared_ptr<Coach> shown;
  bool drawn = false;  // false until the first Show: the empty card must be drawn once too
};

}  // namespace Code::Game::UI
