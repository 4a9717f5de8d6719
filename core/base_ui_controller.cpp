/*
 * Runs a panel's opening and closing as one navigation routine: wait the delay, raise the start
 * event, await the derived screen's own sequence, raise the finished event. Those sequences work
 * through SetCanvasGroupActive on the group and raycaster that OnInitialize finds or adds, so
 * Initialize must come before the first Open.
 */
#include "core/base_ui_controller.h"

#include "platform/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic_raycaster.h"

namespace Code::Game::Base {

void BaseUIController::Open(float delay) {
  // The latest request wins: a navigation still under way is stopped, so its finished event and
  // its change of isOpen do not follow.
  NavigationRoutine.Stop();
  NavigationRoutine = StartRoutine(OpenRoutine(delay));
}

void BaseUIController::Close(float delay) {
  NavigationRoutine.Stop();
  NavigationRoutine = StartRoutine(CloseRoutine(delay));
}

Routine BaseUIController::OpenRoutine(float delay) {
  co_await WaitForSeconds{delay};
  OnStartOpeningScreen.Invoke();
  co_await StartRoutine(HandleScreenOpening());
  OnFinishedOpeningScreen.Invoke();
  // Set after the finished event, so a handler of that event still reads the previous value from
  // IsOpen().
  isOpen = true;
}

Routine BaseUIController::CloseRoutine(float delay) {
  co_await WaitForSeconds{delay};
  OnStartClosingScreen.Invoke();
  co_await StartRoutine(HandleScreenClosing());
  OnFinishedClosingScreen.Invoke();
  isOpen = false;
}

Routine BaseUIController::CommonOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
}

Routine BaseUIController::CommonClosing() {
  co_await WaitForSeconds{CloseAnimTime};
  SetCanvasGroupActive(false);
}

void BaseUIController::OnInitialize() {
  if (!gameObject().ActiveInHierarchy()) gameObject().SetActive(true);
  raycaster = GetComponent<GraphicRaycaster>();
  if (!raycaster) raycaster = &gameObject().AddComponent<GraphicRaycaster>();
  canvasGroup = GetComponent<CanvasGroup>();
  if (!canvasGroup) canvasGroup = &gameObject().AddComponent<CanvasGroup>();
  // Set directly, because the call below may fade over 0.5 s and would leave the panel visible
  // meanwhile.
  canvasGroup->SetAlpha(0);
  SetCanvasGroupActive(false);
}

void BaseUIController::SetCanvasGroupActive(bool active) {
  if (!canvasGroup) return;
  canvasGroup->SetInteractable(active);
  // An earlier fade on the group is not stopped: the later tween wins where they overlap.
  if (Tweens* tweens = scene().TryService<Tweens>())
    tweens->Fade(*canvasGroup, active ? 1.0f : 0.0f, 0.5f);
  else
    canvasGroup->SetAlpha(active ? 1.0f : 0.0f);
  if (raycaster) raycaster->SetEnabled(active);
}

}  // namespace Code::Game::Base
