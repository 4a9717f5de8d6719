#include "customisation/item_buy_popup_menu_ui_controller.h"

namespace Code::Game::UI {

void ItemBuyPopupMenuUIController::OnInitialize() { CommonFormUIController::OnInitialize(); }

}  // namespace Code::Game::UI
