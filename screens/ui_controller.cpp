/*
 * Builds a popup from the scene's template for each message and keeps the one controller that does
 * so. ShowPopup records the text and raises its event before it checks the scene data, so
 * listeners also hear of messages that cannot be drawn. Instance looks in the active scene before
 * it makes a controller of its own.
 */
#include "screens/ui_controller.h"

#include "platform/log.h"
#include "platform/ui/rect_transform.h"
#include "screens/timed_tap_popup.h"

namespace Code::Game::UI {

UIController& UIController::Instance() {
  if (!instance) {
    Scene* scene = Scene::Active();
    assert(scene && "UIController::Instance needs a loaded scene");
    instance = scene->FindObjectOfType<UIController>();
    if (!instance) instance = &scene->CreateObject("UIController").AddComponent<UIController>();
  }
  return *instance;
}

void UIController::OnCreate() {
  if (instance && instance.Get() != this) {
    scene().Destroy(gameObject());
    return;
  }
  instance = this;
}

int UIController::LivePopupCount() const {
  if (!timedTapPopupHolder) return 0;
  int live = 0;
  // A popup queued for destruction can still be a child here, so it is not counted.
  for (const Transform* child : timedTapPopupHolder->transform().Children())
    if (!child->gameObject().IsDestroyQueued()) ++live;
  return live;
}

void UIController::ShowPopup(const std::string& text) {
  shown.push_back(text);
  OnPopupShown.Invoke();
  if (!timedTapPopupHolder || !timedTapPopup || !timedTapPopupEndPos) {
    if (!warnedMissing)
      Debug::LogWarning(Name() + ": no popup holder, template or end marker; \"" + text +
                        "\" is not shown");
    warnedMissing = true;
    return;
  }
  GameObject& copy = timedTapPopup(scene());
  copy.transform().SetParent(&timedTapPopupHolder->transform(), false);
  copy.transform().SetLocalPosition({0, 0, 0});
  Code::Game::UI::timedTapPopup* popup = copy.GetComponent<Code::Game::UI::timedTapPopup>();
  if (!popup) {
    Debug::LogWarning(Name() + ": the popup template has no timedTapPopup; \"" + text +
                      "\" is not shown");
    scene().Destroy(copy);
    return;
  }
  // Animate reads yEndPos while it builds the rise, so the height must be set before it runs.
  popup->yEndPos = timedTapPopupEndPos->transform().Position().y;
  popup->SetText(text);
  popup->Animate();
}

}  // namespace Code::Game::UI
