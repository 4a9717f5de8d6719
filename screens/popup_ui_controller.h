// A general popup over the main menu; today it knows one context, the first-coach choice of a new
// profile: four coach buttons, a title, a description and an accept button that stays disabled
// until a coach is picked. Opened once at start-up for a new profile; slides in over a dimmed
// backdrop and closes only through the accept button.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/base_ui_controller.h"
#include "platform/math.h"

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

namespace Code::Game::UI {

enum class EPopupContext : std::int32_t { CHOOSE1STCOACH = 0 };

class PopupUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  Image* fadeBG = nullptr;
  RectTransform* popupolder = nullptr;
  Text* title = nullptr;
  Text* description = nullptr;
  Button* acceptButton = nullptr;
  GameObject* coachSelectHolder = nullptr;
  Button* Kelvaro = nullptr;
  Button* Orrin = nullptr;
  Button* Tamsel = nullptr;
  Button* Vesko = nullptr;
  Color darkColor{0.32f, 0.34f, 0.42f, 1};

  /// The coach picked in the popup; empty until a coach button is pressed.
  std::string coachToSet;

  static constexpr float FadeAlpha = 0.75f;      // of the backdrop while open
  static constexpr float FadeTime = 0.5f;        // s
  static constexpr float SlideTime = 1;          // s
  static constexpr float HiddenHeight = 1000;    // local height of the closed panel (canvas units)
  static constexpr float DisabledAlpha = 0.45f;  // of the accept button until a coach is picked

  /// Fills the popup for `c` and wires its buttons (once per run: handlers are added each call).
  void SetContext(EPopupContext c);
  EPopupContext Context() const { return context; }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void SelectCoach(const std::string& name);
  /// Highlights the button of `name` (white) and dims the other three (darkColor); a name that
  /// is none of the four changes nothing.
  void SetActiveCoachCard(const std::string& name);
  void Accept();
  /// Makes the accept button pressable or not, and look it: faded out while it cannot be pressed.
  void SetAcceptPressable(bool pressable);
  /// The four coach buttons with the catalogue name each stands for.
  std::array<std::pair<Button*, const char*>, 4> CoachButtons() const;

  EPopupContext context = EPopupContext::CHOOSE1STCOACH;
};

}  // namespace Code::Game::UI
