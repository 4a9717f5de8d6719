/*
 * Holds the steps the item buttons share: filling in the content, switching to the owned look,
 * passing a purchase request to the menu and changing the worn part on a model. A request goes
 * from the button through its menu's events to the listeners, which read the button and offer
 * while the event runs.
 */
#include "customisation/unlockable_button.h"

#include <string>

#include "core/game_model.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/ui/blur.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

Code::Game::GameModel& UnlockableButton::Model() const {
  return model ? *model : Code::Game::GameModel::Instance();
}

void ItemButtonEvents::AskToBuy(UnlockableButton& button, ItemOffer what) {
  // Set before the event and cleared after it, so a listener that needs the button later must keep
  // the pointer itself. The offer stays until the next request replaces it.
  asking = &button;
  offer = std::move(what);
  OnBuyAsked.Invoke();
  asking = nullptr;
}

void UnlockableButton::AskToBuy(ItemOffer offer) {
  if (!events) {
    Debug::LogWarning(Name() +
                      ": an item button made without its menu's events cannot ask for "
                      "the buy popup");
    return;
  }
  events->AskToBuy(*this, std::move(offer));
}

void UnlockableItemButton::ApplyOwnedLook() {
  if (effect) effect->BlurFactor = 0;
  if (image) image->SetColor(Color::White());
  if (lockImg) lockImg->SetEnabled(false);
  if (costContainer) costContainer->SetActive(false);
  ownedLook = true;
}

// Sets content only; padlock and cost visibility stay as the template has them until
// ApplyOwnedLook.
void UnlockableItemButton::Fill(const std::string& itemName,
                                const std::shared_ptr<::Texture>& picture, bool useSoftCurrency,
                                std::int32_t cost) {
  if (CurrencyImage) {
    CurrencyImage->SetSprite(useSoftCurrency ? SoftCurrencySpr : HardCurrencySpr);
    CurrencyImage->SetColor(useSoftCurrency ? SoftCurrencyColor : HardCurrencyColor);
  }
  if (image) image->SetTexture(picture);
  if (costText) costText->SetText(std::to_string(cost));
  if (name) name->SetText(itemName);
}

void UnlockableItemButton::AddClickHandler() {
  // Each call adds another listener, so calling it twice would handle every click twice.
  if (button) button->AddListener([this] { HandleClick(); });
}

bool WearVariant(Transform* model, const char* layerName, const std::string& id) {
  if (!model) return false;
  const int layer = model->gameObject().scene().NameToLayer(layerName);
  bool matched = false;
  for (Transform* child : model->Children()) {
    GameObject& part = child->gameObject();
    if (part.Layer() != layer) continue;
    // Each part on the layer is hidden first, then shown again on a name match. With parts A, B
    // and C and id B, only B ends up active; parts on other layers are untouched.
    part.SetActive(false);
    if (part.Name() != id) continue;
    part.SetActive(true);
    matched = true;
  }
  return matched;
}

}  // namespace Code::Game::UI
