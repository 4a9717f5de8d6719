// A general popup; today it knows one context, the first-coach choice of a new profile.
#pragma once

#include "screens/base_ui_controller.h"

#include <cstdint>

namespace Code::Game::UI {
enum class EPopupContext : std::int32_t { CHOOSE1STCOACH = 0 };
}

namespace Code::Game::UI {

class PopupUIController : public Base::CommonFormUIController {
 public:
  /// Fills the popup for a context and wires its buttons.
  void SetContext(EPopupContext c) { context = c; }
  EPopupContext Context() const { return context; }

 private:
  EPopupContext context = EPopupContext::CHOOSE1STCOACH;
 protected:
  void OnInitialize() override;
};

}  // namespace Code::Game::UI
