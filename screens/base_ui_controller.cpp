/*
 * Runs a screen's opening and closing as routines: a delay, the start event, the screen's own
 * handler awaited to its end, then the finished event. Both directions share NavigationRoutine, so
 * a new request stops the sequence started before it.
 */
#include "screens/base_ui_controller.h"


namespace Code::Game::Base {

void BaseUIController::Open(float delay) {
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
  // Set only after the finished event, so listeners of that event still read the old value;
  // CloseRoutine keeps the same order.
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
  SetCanvasGroupActive(false);
}

void BaseUIController::SetCanvasGroupActive(bool) {
  if (!canvasGroup) return;
}

}  // namespace Code::Game::Base
