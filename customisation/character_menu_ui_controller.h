// The character menu: three tabs (clothing and face carousels, and the back-number tab with the
// shirt's number and name), each with its own camera view of the footballer. The camera rig flies
// between the views and hides parts of this screen while it flies (the two hide routines). Opened
// by the main menu's and the football menu's clothing buttons after they switched the camera.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "screens/base_ui_controller.h"

class AnimationController;
class Button;
class GameObject;
class InputField;
class RectTransform;
class ShirtLettering;
class Text;

namespace Code::Game::UI {

class UnlockableBodyButton;
class UnlockableClothingButton;

class CharacterMenuUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  GameObject* backNmbrInputContainer = nullptr;
  RectTransform* CarousselContainer = nullptr;
  GameObject* bottomContainer = nullptr;
  GameObject* topContainer = nullptr;
  Button* mainMenu = nullptr;
  Button* clothingMenu = nullptr;
  Button* faceMenu = nullptr;
  Button* backNumberMenu = nullptr;
  Button* Settings = nullptr;
  AnimationController* characterAnimator = nullptr;
  SceneTemplate clothingButtonTemplate;  // makes an UnlockableClothingButton
  SceneTemplate bodyButtonTemplate;      // makes an UnlockableBodyButton
  Transform* scrollViewHolder = nullptr;
  InputField* backNmbrInputField = nullptr;
  InputField* backNameInputField = nullptr;
  ShirtLettering* backNmbr = nullptr;
  ShirtLettering* backName = nullptr;
  Text* carousselTitle = nullptr;
  Text* backNumberTabNumber = nullptr;  // the number tab's caption: the player's own back number
  Color selectedColor = Color::FromHex(0xFFC83D);

  static constexpr float OpenCarouselY = -280;  // anchored Y of the slid-up carousel
  static constexpr float SlideTime = 1;         // s

  /// Routines the camera rig starts while it flies between this screen's views.
  Routine HideAndShowTopBottomContainer(float waitTime);
  Routine HideAndShowCarousselContainer(float waitTime, bool keepHiding);
  /// Starts both hide routines on this screen.
  void StartHideRoutines(float topBottomWait, float carouselWait, bool keepHiding);

  /// Handlers of the two inputs: the shirt shows the text and the profile is saved.
  void setBackNumber(const std::string& number);
  void SetBackName(const std::string& name);

  /// Which characters each input takes: digits for the number, printable ones for the name.
  static bool IsBackNumberCharacter(char32_t c);
  static bool IsBackNameCharacter(char32_t c);

  bool CarouselOpen() const { return carousselContainerOpen; }
  /// The buttons the carousel shows (only one of the two lists is filled at a time).
  const std::vector<UnlockableClothingButton*>& ClothingButtons() const { return _clothingButtons; }
  const std::vector<UnlockableBodyButton*>& BodyButtons() const { return _bodyButtons; }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  Routine AddClothing(float waitTime);
  Routine AddBodies(float waitTime);
  void ClearCarousel();
  Routine SlideUp(float waitTime);
  void OnClothingTab();
  void OnFaceTab();
  void OnBackNumberTab();
  void Tint(Button* selected);
  void SetFaceZoom(bool on);
  /// The shirt's lettering and the carousel's owned looks from the profile as it is now (at
  /// start-up and whenever the model reports a changed profile).
  void ShowProfile();
  void ResetCarouselPosition();

  float carousselContainerStartPos = 0;
  bool carousselContainerOpen = false;
  std::vector<UnlockableClothingButton*> _clothingButtons;
  std::vector<UnlockableBodyButton*> _bodyButtons;
};

}  // namespace Code::Game::UI
