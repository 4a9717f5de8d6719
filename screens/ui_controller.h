// UIController: makes a fresh tap feedback popup for each message (the tap's words, "GOAL!!!")
// next to the coach. One instance, kept in its own static slot; a second one destroys itself.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace Code::Game::UI {

class UIController : public Behaviour {
 public:
  /// The single instance; one is made when none exists.
  static UIController& Instance();

  /// Shows one popup with `text`.
  void ShowPopup(const std::string& text);
  /// Every text shown so far (for the state dump and tests).
  const std::vector<std::string>& Shown() const { return shown; }

  void OnCreate() override;

 private:
  static inline Handle<UIController> instance;
  std::vector<std::string> shown;
};

}  // namespace Code::Game::UI
