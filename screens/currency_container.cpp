/*
 * Shows the player's two currency balances and blinks a label when the game model asks for it.
 * SetText writes the amounts when called, while Update polls the model's flash flags each frame
 * and starts a routine for each request.
 */
#include "screens/currency_container.h"

#include <string>

#include "core/game_model.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "screens/string_ext.h"

namespace Code::Game::UI {

void CurrencyContainer::OnCreate() { T = GetComponent<RectTransform>(); }

void CurrencyContainer::SetText() {
  if (!softCurrency || !hardCurrency) return;
  const PlayerInventory& inventory = GameModel::Instance().PlayerData->Inventory;
  softCurrency->SetText(Util::StringExt::ShortAmount(inventory.SoftCurrency));
  hardCurrency->SetText(std::to_string(inventory.HardCurrency));
  for (Text* label : {softCurrency, hardCurrency})
    if (RectTransform* rect = label->GetComponent<RectTransform>())
      LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  // Rebuilt after the labels, so that the container is laid out from their new sizes.
  if (T) LayoutRebuilder::ForceRebuildLayoutImmediate(*T);
}

void CurrencyContainer::Update() {
  if (!softCurrency || !hardCurrency) return;
  GameModel& game = GameModel::Instance();
  if (game.FlashSoftCurrency) {
    StartRoutine(FlashCurrency(*softCurrency));
    // Cleared at once, so one request starts one flash; without both labels Update returns earlier
    // and the request stays set.
    game.FlashSoftCurrency = false;
  }
  if (game.FlashHardCurrency) {
    StartRoutine(FlashCurrency(*hardCurrency));
    game.FlashHardCurrency = false;
  }
}

Routine CurrencyContainer::FlashCurrency(Text& target) {
  // The routine spans many frames, so the label is held by a handle that is tested before each
  // paint.
  const Handle<Text> label(target);
  const auto paint = [&label](Color c) {
    if (label) label->SetColor(c);
  };
  // The colour is read at every step, so a newer request of another colour recolours this flash.
  paint(Color::White());
  co_await WaitForSeconds{FlashStep};
  for (int blink = 0; blink < 10; ++blink) {
    paint(GameModel::Instance().FlashColor);
    co_await WaitForSeconds{FlashStep};
    paint(Color::White());
    // Skipped after the tenth blink, so the flash lasts 20 steps and ends on white.
    if (blink < 9) co_await WaitForSeconds{FlashStep};
  }
}

}  // namespace Code::Game::UI
