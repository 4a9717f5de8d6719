// Puts a UI panel back on its anchor when the scene starts: a panel laid out elsewhere for editing
// (off screen, say) shows at its anchored place in play. Creation step only.
#pragma once

#include "platform/component.h"
#include "platform/ui/rect_transform.h"

namespace Code::Game::Util {

class UICustomStartPos : public Behaviour {
 public:
  void OnCreate() override {
    if (RectTransform* rect = GetComponent<RectTransform>()) rect->SetAnchoredPosition({0, 0});
  }
};

}  // namespace Code::Game::Util
