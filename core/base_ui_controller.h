// BaseUIController: the base of every screen and popup. A screen lives for the whole run as a panel
// with its own canvas group and raycaster; it is shown and hidden only by fading the group, its
// interactable flag and the raycaster. Open/Close run the navigation routines; each screen supplies
// its own opening and closing sequences, which end in SetCanvasGroupActive.
//
// No screen opens another: a screen that wants another one asks for it (AskFor), and the game
// controller, which alone knows the concrete screens, decides how it opens (the camera move, the
// delay, whether the asking screen closes). A new screen is a value of EScreen and a case of the
// controller's Navigate.
#pragma once

#include <cstdint>

#include "core/game_behaviour.h"
#include "platform/event.h"
#include "platform/routine.h"

class CanvasGroup;
class GraphicRaycaster;

namespace Code::Game::Base {

/// The screens a screen may ask the game controller for.
enum class EScreen : std::int32_t {
  MAIN_MENU = 0,
  SETTINGS = 1,
  CHARACTER_MENU = 2,
  FOOTBALL_MENU = 3,
  PLAYERCARD_MENU = 4,
  BOARD = 5
};

class BaseUIController : public GameBehaviour {
 public:
  Event OnStartOpeningScreen;
  Event OnFinishedOpeningScreen;
  Event OnStartClosingScreen;
  Event OnFinishedClosingScreen;
  /// This screen asks for AskedScreen() (raised by AskFor; the game controller listens).
  Event OnScreenAsked;
  EScreen AskedScreen() const { return askedScreen; }

  /// Starts opening after `delay` seconds of game time; the wait ends in a later frame even for 0.
  void Open(float delay);
  /// Starts closing after `delay` seconds.
  void Close(float delay);
  /// True after an opening routine ran to its end, false after a closing one did.
  bool IsOpen() const { return isOpen; }

  /// Scene data: the waits of the common opening and closing sequences (s).
  void SetAnimTimes(float open, float close) {
    OpenAnimTime = open;
    CloseAnimTime = close;
  }

 protected:
  /// Activates the object, adds a missing raycaster or canvas group, and starts hidden.
  void OnInitialize() override;
  /// Shows (fades in over 0.5 s, interactive, raycaster on) or hides the panel.
  void SetCanvasGroupActive(bool active);
  virtual Routine HandleScreenOpening() = 0;
  virtual Routine HandleScreenClosing() = 0;
  /// The common forms: wait the anim time, then show or hide.
  Routine CommonOpening();
  Routine CommonClosing();
  void SetIsOpen(bool open) { isOpen = open; }
  /// Asks the game controller for `screen`.
  void AskFor(EScreen screen) {
    askedScreen = screen;
    OnScreenAsked.Invoke();
  }

  RoutineHandle NavigationRoutine;
  Handle<CanvasGroup> canvasGroup;
  Handle<GraphicRaycaster> raycaster;
  float OpenAnimTime = 0;
  float CloseAnimTime = 0;

 private:
  Routine OpenRoutine(float delay);
  Routine CloseRoutine(float delay);
  bool isOpen = false;
  EScreen askedScreen = EScreen::MAIN_MENU;
};

/// A screen whose sequences are the common form: wait the anim time, then show or hide.
class CommonFormUIController : public BaseUIController {
 protected:
  Routine HandleScreenOpening() override { return CommonOpening(); }
  Routine HandleScreenClosing() override { return CommonClosing(); }
};

}  // namespace Code::Game::Base
