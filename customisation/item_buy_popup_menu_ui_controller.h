// The item buy popup: price, balance check and the purchase of a locked item.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class ItemBuyPopupMenuUIController : public Base::CommonFormUIController {
 public:
 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
