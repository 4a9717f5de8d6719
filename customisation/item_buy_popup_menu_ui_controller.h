// The item buy popup: price, balance check and the purchase of a locked item.
#pragma once

#include "screens/base_ui_controller.h"

namespace Code::Game::UI {

class ItemBuyPopupMenuUIController : public Base::BaseUIController {
 public:

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::UI
