#include "screens/coach_ui_controller.h"

#include "core/game_model.h"
#include "platform/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace Code::Game::UI {

void CoachUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  if (imageHolder) startPos = imageHolder->AnchoredPosition();
  Close(0);
  // The stored coach is chosen again: the card shows it and the profile is saved.
  if (Model->PlayerData->Coach) Model->ChooseCoach(Model->PlayerData->Coach);
}

void CoachUIController::ShowCoach(const std::shared_ptr<Coach>& coach) {
  if (!coach) return;
  for (RawImage* background : {bgBig, bgSmall})
    if (background) background->SetTexture(coach->Texture);
  for (RawImage* picture : {rawBig, rawSmall})
    if (picture) picture->SetTexture(coach->renderTexture);
}

void CoachUIController::Resize(float scale, Vector2 position, bool toSmall) {
  small = toSmall;
  Tweens* tweens = scene().TryService<Tweens>();
  if (!imageHolder || !tweens) return;
  resizing.Kill();  // a resize under way gives way, its face swap included
  Sequence resize = tweens->CreateSequence();
  resize.Append(tweens->Scale(imageHolder->transform(), scale, ResizeTime));
  resize.Join(tweens->AnchorPos(*imageHolder, position, ResizeTime));
  // The faces swap at once half way, while the card is on the move: cross-faded, the full figure
  // and the close-up showed one through the other.
  resize.InsertCallback(ResizeTime * 0.5f, [this, toSmall] {
    if (bigFace) bigFace->SetAlpha(toSmall ? 0.0f : 1.0f);
    if (smallFace) smallFace->SetAlpha(toSmall ? 1.0f : 0.0f);
  });
  resizing = resize;
}

void CoachUIController::MakeBig() { Resize(BigScale, startPos, false); }

void CoachUIController::MakeSmall() {
  Resize(SmallScale, gameLoopPosition ? gameLoopPosition->AnchoredPosition() : startPos, true);
}

Routine CoachUIController::HandleScreenOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
}

Routine CoachUIController::HandleScreenClosing() {
  MakeBig();
  co_await WaitForSeconds{CloseAnimTime};
  SetCanvasGroupActive(false);
}

}  // namespace Code::Game::UI
