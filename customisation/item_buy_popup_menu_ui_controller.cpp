#include "customisation/item_buy_popup_menu_ui_controller.h"

namespace Code::Game::UI {

void ItemBuyPopupMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
}

}  // namespace Code::Game::UI
