// The item buttons of the customisation carousels. UnlockableButton is the base of all six kinds
// (faces, clothing, footballs, card backgrounds, countries, coaches); UnlockableItemButton adds the
// picture, name, cost and locked look that the four bought kinds share. Buttons are made by the
// carousel fill routines from a template and live until the next fill; clicks reach them from the
// UI system (frame step 1). A click on an item not owned asks for the buy popup through the
// menu's ItemButtonEvents (the game controller opens it), and the popup calls Unlock after
// payment or confirmation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/texture.h"

class BlurEffect;
class Button;
class GameObject;
class Image;
class RawImage;
class Text;
class Transform;
struct Sprite;

namespace Code::Game {
class GameModel;
}

namespace Code::Game::UI {

/// The kind of an item button; the buy popup picks its layout and flow by it.
enum class EUnlockable : std::int32_t {
  FACE = 0,
  CLOTHING = 1,
  FOOTBALL = 2,
  PLAYERCARD = 3,
  COUNTRY = 4,
  COACH = 5
};

class UnlockableButton;

/// What an item button offers in the buy popup.
struct ItemOffer {
  std::string Name;
  std::shared_ptr<::Texture> Picture;
  bool UseSoftCurrency = true;
  std::int32_t Cost = 0;
};

/// The line from a menu's item buttons to the rest of the game. Each menu that fills a carousel
/// owns one and gives it to the buttons it makes; the game controller listens to every menu's.
class ItemButtonEvents {
 public:
  /// A button asks for the buy popup: Asking() with Offer() (valid while the event is raised).
  Event OnBuyAsked;
  /// A country was chosen (the player-card menu closes its carousel).
  Event OnCountryChosen;

  UnlockableButton* Asking() const { return asking; }
  const ItemOffer& Offer() const { return offer; }
  void AskToBuy(UnlockableButton& button, ItemOffer what);

 private:
  UnlockableButton* asking = nullptr;
  ItemOffer offer;
};

class UnlockableButton : public Behaviour {
 public:
  // --- template data ---
  Image* CurrencyImage = nullptr;  // the icon beside the cost
  std::shared_ptr<Sprite> SoftCurrencySpr;
  std::shared_ptr<Sprite> HardCurrencySpr;
  Color SoftCurrencyColor = Color::White();  // tint of the (white) currency icons
  Color HardCurrencyColor = Color::White();
  EUnlockable UnlockableType = EUnlockable::FACE;

  /// Makes the item owned where ownership applies, selects it and saves. Called by the buy popup.
  virtual void Unlock() = 0;

 protected:
  /// The model given to Initialize (the GameModel singleton when none was given).
  Code::Game::GameModel& Model() const;
  /// Asks the menu's events for the buy popup (a warning when the button was given none).
  void AskToBuy(ItemOffer offer);
  Code::Game::GameModel* model = nullptr;
  ItemButtonEvents* events = nullptr;
};

/// The four bought kinds: a picture that is darkened under a padlock and a cost while locked.
class UnlockableItemButton : public UnlockableButton {
 public:
  /// The tint of a locked item's picture: the picture stays recognisable, clearly not owned.
  static constexpr Color LockedPictureTint{0.42f, 0.45f, 0.52f, 1};

  // --- template data ---
  Button* button = nullptr;
  RawImage* image = nullptr;
  Image* lockImg = nullptr;  // optional on clothing buttons
  GameObject* costContainer = nullptr;
  Text* costText = nullptr;
  Text* name = nullptr;
  BlurEffect* effect = nullptr;  // a template may blur its locked pictures; ours darken them

  /// The picture in its own colours (blur 0), no padlock, no cost. A button only ever goes from the
  /// locked look to this one.
  void ApplyOwnedLook();
  /// True once the owned look was applied (diagnostics and tests).
  bool ShowsOwnedLook() const { return ownedLook; }

 protected:
  /// Steps shared by every Initialize: currency icon, picture, cost, name.
  void Fill(const std::string& itemName, const std::shared_ptr<::Texture>& picture,
            bool useSoftCurrency, std::int32_t cost);
  /// Adds HandleClick to the button's click event (after whatever the template holds).
  void AddClickHandler();
  virtual void HandleClick() = 0;

 private:
  bool ownedLook = false;
};

/// Shows, among the direct children of `model` on `layerName`, only the one named `id`; false when
/// none is named so (every child on the layer is then hidden). A null model changes nothing.
bool WearVariant(Transform* model, const char* layerName, const std::string& id);

}  // namespace Code::Game::UI
