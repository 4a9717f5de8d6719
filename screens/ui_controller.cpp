#include "screens/ui_controller.h"

#include "core/game_controller.h"
#include "platform/scene.h"
#include "screens/coach_ui_controller.h"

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

void UIController::ShowPopup(const std::string& text) {
  GameController::Instance().CoachUIController->Open(0);
  shown.push_back(text);
}

}  // namespace Code::Game::UI
