// UIController: makes a fresh tap feedback popup for each message (the tap's words, "GOAL!!!")
// next to the coach. One instance, kept in its own static slot; a second one destroys itself.
// The game controller calls ShowPopup on the kick and the goal (frame steps 3 and 4) and opens
// the coach card when a popup is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/scene.h"

class RectTransform;

namespace Code::Game::UI {

class UIController : public Behaviour {
 public:
  /// The single instance; one is made when none exists.
  static UIController& Instance();

  // --- scene data ---
  /// Parent of the popups; each one starts at its origin.
  RectTransform* timedTapPopupHolder = nullptr;
  /// Builds one popup: a root carrying a timedTapPopup and its label.
  SceneTemplate timedTapPopup;
  /// Marks the height the popups fly up to.
  RectTransform* timedTapPopupEndPos = nullptr;

  /// Raised by each ShowPopup, before the popup is made: the coach card opens beside it.
  Event OnPopupShown;
  /// Shows one popup with `text`.
  void ShowPopup(const std::string& text);
  /// Every text shown so far (for the state dump and tests).
  const std::vector<std::string>& Shown() const { return shown; }
  /// Popups under the holder right now (finished ones remove themselves).
  int LivePopupCount() const;

  void OnCreate() override;

 private:
  static inline Handle<UIController> instance;
  std::vector<std::string> shown;
  bool warnedMissing = false;
};

}  // namespace Code::Game::UI
