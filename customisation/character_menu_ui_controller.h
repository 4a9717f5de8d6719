// The character menu: three tabs (clothing and face carousels, and the back-number tab with the
// shirt's number and name), each with its own camera view of the footballer. A chosen tab is an
// event: the game controller moves the camera rig to its view, and the rig's flight hides parts of
// this screen while it lasts (the two hide routines). Opened from the main menu and the football
// menu on the clothing view.
#pragma once

#include <string>
#include <vector>

#include "core/base_ui_controller.h"
#include "customisation/unlockable_button.h"
#include "platform/math.h"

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

/// The character menu's tabs, each with its camera view.
enum class ECharacterTab : std::int32_t { CLOTHING = 0, FACE = 1, BACK_NUMBER = 2 };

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

  /// The player chose another tab, ShownTab(): the camera moves to its view.
  Event OnTabChosen;
  /// The tab shown; the menu opens on the clothing tab.
  ECharacterTab ShownTab() const { return shownTab; }
  /// The carousel's item buttons ask for the buy popup here.
  ItemButtonEvents ItemButtons;

  /// Routines run while the camera rig flies between this screen's views.
  Routine HideAndShowTopBottomContainer(float waitTime);
  Routine HideAndShowCarousselContainer(float waitTime, bool keepHiding);
  /// Starts both hide routines on this screen.
  void StartHideRoutines(float topBottomWait, float carouselWait, bool keepHiding);

  /// Handlers of the two inputs: the shirt shows the text and the profile is saved.
  void setBackNumber(const std::string& number);
  void SetBackName(const std::string& name);

  /// Which characters each input takes: digits for the number; for the name, those a board shows
  /// (letters, digits, the space and the Latin-1 letters).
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
  /// Shows `tab`, asking for its camera view.
  void ChooseTab(ECharacterTab tab);

  ECharacterTab shownTab = ECharacterTab::CLOTHING;
  RoutineHandle topBottomHiding;  // the camera rig's hide routines, stopped when the screen opens
  RoutineHandle carouselHiding;
  float carousselContainerStartPos = 0;
  bool carousselContainerOpen = false;
  std::vector<UnlockableClothingButton*> _clothingButtons;
  std::vector<UnlockableBodyButton*> _bodyButtons;
};

}  // namespace Code::Game::UI
