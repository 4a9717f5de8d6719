#include "screens/main_menu_ui_controller.h"

#include "core/game_model.h"
#include "platform/ui/button.h"
#include "screens/upgrade_button.h"

namespace Code::Game::UI {

void MainMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  if (buyPower) buyPower->Initialize();
  if (buyBounce) buyBounce->Initialize();
  Model->ProfileChanged.AddListener([this] {
    for (UpgradeButton* upgrade : {buyPower, buyBounce})
      if (upgrade) upgrade->ShowLevel();
  });
  AddListeners();
  Open(0);
}

void MainMenuUIController::AddListeners() {
  if (perfectTapBtn) {
    // A timing game judges the moment of contact: the tap is taken when the finger comes down,
    // not when it lifts.
    perfectTapBtn->ClickOnPress = true;
    perfectTapBtn->AddListener([this] { OnTapAsked.Invoke(); });
  }
  if (clothing) clothing->AddListener([this] { AskFor(Base::EScreen::CHARACTER_MENU); });
  if (football) football->AddListener([this] { AskFor(Base::EScreen::FOOTBALL_MENU); });
  if (playerCard) playerCard->AddListener([this] { AskFor(Base::EScreen::PLAYERCARD_MENU); });
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
  if (board) board->AddListener([this] { AskFor(Base::EScreen::BOARD); });
}

}  // namespace Code::Game::UI
