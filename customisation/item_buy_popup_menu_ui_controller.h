// The item buy popup: the one popup through which a cosmetic item is bought (price in soft or hard
// currency, a balance check, the red flash when short) and a country or coach is chosen (a
// confirmation, nothing paid). The game controller opens it on an item button that asks for it;
// slides in over a dimmed backdrop and closes on cancel, on the backdrop or after a success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base_ui_controller.h"
#include "customisation/unlockable_button.h"
#include "platform/handle.h"
#include "platform/texture.h"

class Button;
class GameObject;
class Image;
class RawImage;
class RectTransform;
class Text;

namespace Code::Game::UI {

class ItemBuyPopupMenuUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  Button* buyButton = nullptr;  // its child label reads "Buy" or "Set"
  Button* cancelButton = nullptr;
  RawImage* coachImage = nullptr;
  Image* fadeBG = nullptr;  // carries a Button: a tap on the backdrop closes the popup
  RectTransform* popupHolder = nullptr;
  Text* title = nullptr;
  RawImage* image = nullptr;
  GameObject* softCurrencyContainer = nullptr;
  GameObject* hardCurrencyCOntainer = nullptr;
  GameObject* selectCountryTextContainer = nullptr;  // has a child label with the question
  Text* softCurrency = nullptr;
  Text* hardCurrency = nullptr;

  using BaseUIController::Initialize;  // the start-up's, with the controller

  static constexpr float FadeAlpha = 0.75f;    // of the backdrop while open
  static constexpr float FadeTime = 0.5f;      // s
  static constexpr float SlideTime = 1;        // s
  static constexpr float HiddenHeight = 1000;  // local Y of the closed panel (canvas units)
  static constexpr int FlashRounds = 7;        // white, then red, per round
  static constexpr float FlashStep = 0.15f;    // s per colour

  /// Fills the popup for one item (name, picture, currency, price, the calling button) and opens
  /// it. Only this opening's "Buy"/"Set" handler stays attached.
  void Initialize(const std::string& title, std::shared_ptr<::Texture> tex, bool useSoftCurrency,
                  std::int32_t currencyAmount, UnlockableButton* unlockable);
  /// An item was bought or a choice confirmed (the cheer plays).
  Event OnUnlocked;
  /// Flashes a price label white and red seven times (about 2.1 s); it ends white.
  Routine FlashCurrency(Text* label);

  /// What the popup shows (diagnostics and tests).
  const std::string& BuyLabel() const;
  const std::string& Question() const;
  UnlockableButton* Calling() const { return unlockable.Get(); }

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void OnBuy();
  bool IsChoice() const;
  Text* ChildLabel(GameObject* node) const;

  Handle<UnlockableButton> unlockable;
  bool useSoftCurrency = true;
  std::int32_t price = 0;
  int buyHandler = 0;  // listener id of the current opening's handler, 0 when none
  int openings = 0;
};

}  // namespace Code::Game::UI
