#include "screens/main_menu_ui_controller.h"

#include "kick/timed_tap_controller.h"
#include "platform/ui_button.h"

namespace Code::Game::UI {

void MainMenuUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  AddListeners();
  Open(0);
}

void MainMenuUIController::AddListeners() {
  if (perfectTapBtn) perfectTapBtn->AddListener([] { TimedTap::TimedTapController::Instance().PerformTap(); });
}

}  // namespace Code::Game::UI
