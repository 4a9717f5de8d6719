/*
 * Runs the football menu: it makes one button per catalogue ball at start-up, keeps their unlock
 * states current and moves the carousel with the screen. The buttons are never rebuilt, so
 * openings and profile changes only refresh them. ShowBall works apart from the carousel and
 * dresses the scene's ball.
 */
#include "customisation/football_menu_ui_controller.h"

#include "core/game_model.h"
#include "customisation/unlockable_football_button.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace Code::Game::UI {

void FootballMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  if (clothingMenu) clothingMenu->AddListener([this] { AskFor(Base::EScreen::CHARACTER_MENU); });
  if (mainMenu) mainMenu->AddListener([this] { AskFor(Base::EScreen::MAIN_MENU); });
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
  if (ScrollViewContainer) scrollViewStartPos = ScrollViewContainer->AnchoredPosition().y;
  AddFootballs();
  // The model keeps the balls' flags in step with the unlock string (a restore unlocks some).
  Model->ProfileChanged.AddListener([this] {
    for (UnlockableFootballButton* button : _buttons) button->UpdateUnlockState();
  });
  Close(0);
}

// Meant to run once, from OnInitialize: a second call would add every ball again, as nothing here
// clears the holder or the list.
void FootballMenuUIController::AddFootballs() {
  Model->UpdateFootballs();
  if (!holder || !unlockableFootballButton) return;
  for (const auto& ball : Model->Footballs) {
    GameObject& copy =
        scene().Instantiate(unlockableFootballButton, {}, Quaternion::Identity(), holder);
    if (auto* button = copy.GetComponent<UnlockableFootballButton>()) {
      button->Initialize(ball, Model, &ItemButtons);
      _buttons.push_back(button);
    }
  }
}

// The name is recorded even without a renderer. A football that lacks a mesh or a material leaves
// that part of the previous ball showing.
void FootballMenuUIController::ShowBall(const Football& football) {
  shownBall = football.Name;
  if (!ballRenderer) return;
  if (football.Mesh) ballRenderer->SharedMesh = football.Mesh;
  if (football.Material) ballRenderer->SharedMaterial = football.Material;
}

Routine FootballMenuUIController::HandleScreenOpening() {
  Model->UpdateFootballs();
  for (UnlockableFootballButton* button : _buttons) button->UpdateUnlockState();
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
  if (ScrollViewContainer)
    if (Tweens* tweens = scene().TryService<Tweens>())
      tweens->AnchorPosY(*ScrollViewContainer, OpenCarouselY, SlideTime);
}

Routine FootballMenuUIController::HandleScreenClosing() {
  co_await WaitForSeconds{CloseAnimTime};
  SetCanvasGroupActive(false);
  // Put back once the canvas group is off, so the next opening slides up from the start-up height
  // again.
  if (ScrollViewContainer) ScrollViewContainer->SetAnchoredPositionY(scrollViewStartPos);
}

}  // namespace Code::Game::UI
