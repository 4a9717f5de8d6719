/*
 * Fills and runs the one popup shared by purchases and by country or coach choices. Initialize
 * stores the calling button, currency and price, sets the pictures and labels, attaches OnBuy and
 * opens the screen; OnBuy later acts on those stored values. A choice only unlocks, while a
 * purchase first compares the wallet with the price. Because the popup is reused, each Initialize
 * has to overwrite what the last one left, and a count of openings keeps an old closing from
 * switching off a newer opening.
 */
#include "customisation/item_buy_popup_menu_ui_controller.h"

#include <string>

#include "core/game_model.h"
#include "customisation/unlockable_coach_button.h"
#include "platform/game_object.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
struct PictureFrame {
  Vector2 Size, Position;  // canvas units
};

// Faces, clothing and footballs break out of the switch to the 300 by 300 square at the origin; a
// country, for example, gets 250 by 150 instead.
PictureFrame FrameFor(EUnlockable type) {
  switch (type) {
    case EUnlockable::PLAYERCARD:
      return {{300, 425}, {0, 74}};
    case EUnlockable::COUNTRY:
      return {{250, 150}, {0, 0}};
    case EUnlockable::COACH:
      return {{250, 300}, {0, 25}};
    case EUnlockable::FACE:
    case EUnlockable::CLOTHING:
    case EUnlockable::FOOTBALL:
      break;
  }
  return {{300, 300}, {0, 0}};
}

void SetActive(GameObject* node, bool active) {
  if (node) node->SetActive(active);
}

// The label getters return references, so their fallback must outlive the call, as a static string
// does.
const std::string& NoText() {
  static const std::string empty;
  return empty;
}
}  // namespace

void ItemBuyPopupMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  Close(0);
  if (cancelButton) cancelButton->AddListener([this] { Close(0); });
  if (fadeBG)
    if (Button* backdrop = fadeBG->GetComponent<Button>())
      backdrop->AddListener([this] { Close(0); });
}

Text* ItemBuyPopupMenuUIController::ChildLabel(GameObject* node) const {
  return node ? node->GetComponentInChildren<Text>(true) : nullptr;
}

const std::string& ItemBuyPopupMenuUIController::BuyLabel() const {
  const Text* label = buyButton ? ChildLabel(&buyButton->gameObject()) : nullptr;
  return label ? label->GetText() : NoText();
}

const std::string& ItemBuyPopupMenuUIController::Question() const {
  const Text* label = ChildLabel(selectCountryTextContainer);
  return label ? label->GetText() : NoText();
}

// False once the calling button is destroyed, as the handle then yields none; OnBuy therefore
// checks the button first.
bool ItemBuyPopupMenuUIController::IsChoice() const {
  const UnlockableButton* button = unlockable.Get();
  return button && (button->UnlockableType == EUnlockable::COUNTRY ||
                    button->UnlockableType == EUnlockable::COACH);
}

void ItemBuyPopupMenuUIController::Initialize(const std::string& itemTitle,
                                              std::shared_ptr<::Texture> tex, bool soft,
                                              std::int32_t currencyAmount,
                                              UnlockableButton* caller) {
  // Stored first, because IsChoice below reads this handle and not the argument. A null caller is
  // laid out as a face and takes the purchase branch.
  unlockable = caller;
  useSoftCurrency = soft;
  price = currencyAmount;
  // Only the coach branch turns this on, so without the reset a coach's picture would stay up for
  // the next item.
  if (coachImage) coachImage->SetEnabled(false);
  const EUnlockable type = caller ? caller->UnlockableType : EUnlockable::FACE;
  if (image) {
    const PictureFrame frame = FrameFor(type);
    if (RectTransform* rect = image->GetComponent<RectTransform>()) {
      rect->SetSizeDelta(frame.Size);
      rect->SetAnchoredPosition(frame.Position);
    }
    image->SetTexture(std::move(tex));
  }
  if (title) title->SetText(itemTitle);

  Text* buyLabel = buyButton ? ChildLabel(&buyButton->gameObject()) : nullptr;
  if (IsChoice()) {
    if (type == EUnlockable::COACH && coachImage) {
      coachImage->SetEnabled(true);
      const auto* coachButton = dynamic_cast<const UnlockableCoachButton*>(caller);
      coachImage->SetTexture(coachButton && coachButton->Coach ? coachButton->Coach->renderTexture
                                                               : nullptr);
    }
    SetActive(selectCountryTextContainer, true);
    if (Text* question = ChildLabel(selectCountryTextContainer))
      question->SetText(
          "Are you sure you want to set " + itemTitle +
          (type == EUnlockable::COUNTRY ? " as your home country?" : " as your coach?"));
    if (buyLabel) buyLabel->SetText("Set");
    SetActive(softCurrencyContainer, false);
    SetActive(hardCurrencyCOntainer, false);
  } else {
    SetActive(selectCountryTextContainer, false);
    if (buyLabel) buyLabel->SetText("Buy");
    SetActive(softCurrencyContainer, useSoftCurrency);
    SetActive(hardCurrencyCOntainer, !useSoftCurrency);
    if (Text* label = useSoftCurrency ? softCurrency : hardCurrency)
      label->SetText(std::to_string(price));
  }

  if (buyButton) {
    // Without the removal a second opening would leave two handlers, and one tap would run OnBuy
    // twice.
    if (buyHandler) buyButton->OnClick.RemoveListener(buyHandler);
    buyHandler = buyButton->AddListener([this] { OnBuy(); });
  }
  Open(0);
}

void ItemBuyPopupMenuUIController::OnBuy() {
  UnlockableButton* button = unlockable.Get();
  if (!button) {  // its carousel was refilled meanwhile: nothing left to buy
    Close(0);
    return;
  }
  Code::Game::GameModel& game = *Model;
  if (IsChoice()) {
    button->Unlock();
    OnUnlocked.Invoke();
    Close(0);
    return;
  }
  const PlayerInventory& wallet = game.PlayerData->Inventory;
  // A balance equal to the price is enough: at a price of 100, a wallet of 100 buys, while 99
  // flashes the label and leaves the popup open.
  if ((useSoftCurrency ? wallet.SoftCurrency : wallet.HardCurrency) < price) {
    StartRoutine(FlashCurrency(useSoftCurrency ? softCurrency : hardCurrency));
    return;
  }
  {
    // The unlock and the payment reach the stored profile together, never one without the other.
    const Code::Game::GameModel::SaveBatch oneSave(game);
    button->Unlock();
    OnUnlocked.Invoke();
    if (useSoftCurrency)
      game.SubtractSoftCurrency(price);
    else
      game.SubtractHardCurrency(price);
  }
  Close(0);
}

Routine ItemBuyPopupMenuUIController::FlashCurrency(Text* label) {
  // Held by handle and asked again after each wait, since the label may be destroyed in between.
  Handle<Text> target = label;
  for (int round = 0; round < FlashRounds; ++round) {
    if (Text* t = target.Get()) t->SetColor(Color::White());
    co_await WaitForSeconds{FlashStep};
    if (Text* t = target.Get()) t->SetColor(Color::Red());
    co_await WaitForSeconds{FlashStep};
  }
  if (Text* t = target.Get()) t->SetColor(Color::White());
}

Routine ItemBuyPopupMenuUIController::HandleScreenOpening() {
  ++openings;
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    // Appended steps run one after another: 0.5 s of fade, then 1 s of slide. The closing takes
    // them in reverse order.
    Sequence slide = tweens->CreateSequence();
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, FadeAlpha, FadeTime));
    if (popupHolder) slide.Append(tweens->LocalMoveY(popupHolder->transform(), 0, SlideTime));
  }
}

Routine ItemBuyPopupMenuUIController::HandleScreenClosing() {
  // If a closing starts at 3 and the popup reopens during the wait, the count is 4 afterwards, and
  // the canvas group is left on.
  const int openingsBefore = openings;
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    Sequence slide = tweens->CreateSequence();
    if (popupHolder)
      slide.Append(tweens->LocalMoveY(popupHolder->transform(), HiddenHeight, SlideTime));
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, 0, FadeTime));
  }
  co_await WaitForSeconds{CloseAnimTime};
  // Opened again for another item while this closing waited: the newer opening decides.
  if (openings != openingsBefore) co_return;
  SetCanvasGroupActive(false);
}

}  // namespace Code::Game::UI
