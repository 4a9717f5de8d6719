// The player-card menu: the big player card and the coach card, one in front of the other (a tap
// on the card at the back swaps them over 1 s), three selectors that slide up a carousel of
// countries, coaches or card backgrounds, a share button for the card, settings and the way back.
// A screen opened from the main menu; it always opens with the player card in front and no
// carousel. Carousel fills and slides are routines of this screen; the swaps are tween groups.
#pragma once

#include "core/base_ui_controller.h"
#include "customisation/unlockable_button.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

class Button;
class RectTransform;
class Text;

namespace Code::Game::UI {

class PlayercardMenuUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  Button* mainMenu = nullptr;
  Button* CountrySelect = nullptr;  // shown while the player card is in front
  Button* CoachSelect = nullptr;    // shown while the coach card is in front
  Button* PlayercardBGSelect = nullptr;
  Button* share = nullptr;  // the scene assembly puts the card's share on it
  Button* Settings = nullptr;
  Button* CoachCardSelect = nullptr;          // the coach card itself
  Button* PlayerCardSelect = nullptr;         // the player card's tap area; its scale is the card's
  Button* bgPannel = nullptr;                 // the background: a tap closes the carousel
  RectTransform* playercardHolder = nullptr;  // its position is the player card's
  RectTransform* uppercardPos = nullptr;
  RectTransform* lowercardPos = nullptr;
  Transform* scrollViewContentHolder = nullptr;  // parent of the carousel's item buttons
  RectTransform* ScrollViewContainer = nullptr;  // the carousel panel; slides vertically
  /// The node both cards stand in: while the carousel is open it is lifted (and made smaller on a
  /// screen too short for the whole card) so that the front card shows whole above the carousel.
  RectTransform* cardLift = nullptr;
  SceneTemplate countryButtonTemplate;  // makes an UnlockableCountryButton
  SceneTemplate cardButtonTemplate;     // makes an UnlockableCardBGButton
  SceneTemplate coachButtonTemplate;    // makes an UnlockableCoachButton
  Text* carousselTitle = nullptr;

  /// The carousel's anchored Y when open (canvas units) and the time of slides and swaps (s).
  static constexpr float OpenCarouselY = -165;
  static constexpr float MoveTime = 1;
  /// Scales of the two cards while the coach card is in front (both are 1 otherwise).
  static constexpr float CoachInFrontScale = 1.5f;
  static constexpr float PlayerBehindScale = 0.75f;
  /// Space kept between the lifted front card and the carousel or the selectors (canvas units).
  static constexpr float LiftMargin = 20;

  /// Refill the carousel (sliding it down first when it is open) and slide it up.
  Routine AddCountries();
  Routine AddCoaches();
  Routine AddCardBackgrounds();
  /// Slides the carousel down and shows the card it hid; nothing when it is closed already.
  void CloseScrollView();

  /// The carousel's item buttons ask for the buy popup here; a chosen country closes it.
  ItemButtonEvents ItemButtons;

  bool ScrollviewContainerOpen() const { return scrollviewContainerOpen; }
  bool PlayerSelected() const { return playerSelected; }
  float ScrollViewStartPos() const { return scrollViewStartPos; }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void AddListeners();
  /// Starts a carousel fill routine with its title; the selectors' interactable rules are the
  /// caller's.
  void OpenCarousel(const char* title, Routine (PlayercardMenuUIController::*fill)());
  /// Destroys the old buttons, makes one per item from `recipe`, slides the carousel up.
  template <class ItemButton, class Item>
  Routine Fill(const std::vector<std::shared_ptr<Item>>& items, const SceneTemplate& recipe);
  /// The swap: one group of four tweens over MoveTime; the front card is drawn on top.
  Sequence SwapCards(bool playerInFront, float duration);
  void SetSelectorsFor(bool playerInFront);
  /// Moves the cards clear of the carousel as it slides up (`open`), or back, over `duration`.
  void LiftCards(bool open, float duration);
  /// The lift (cardLift's anchored y) and scale that put the front card at rest whole between the
  /// selectors and the open carousel.
  void CardsClearOfCarousel(float& lift, float& scale) const;
  Tweens* TweensOrNull() const;

  Sequence lifting;
  float scrollViewStartPos = 0;
  float playercardStartPos = 0;  // stored, not read
  bool scrollviewContainerOpen = false;
  bool playerSelected = true;
};

}  // namespace Code::Game::UI
