/*
 * Runs the first-coach choice from filled-in popup to chosen coach. SetContext sets the texts and
 * wires the buttons, a coach press stores its name in `coachToSet` and unlocks the accept button,
 * and Accept hands that name to the model and closes. The opening and closing routines play the
 * panel slide and backdrop fade in opposite orders.
 */
#include "screens/popup_ui_controller.h"

#include <array>
#include <utility>

#include "core/game_model.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
/// The first raw image below `button`'s own object (depth first): the coach picture. The button's
/// own raw image is its background, tinted separately.
RawImage* PictureOf(Button& button) {
  // The search starts at the children, since one that included the button's own object could
  // return the background instead of the picture.
  for (Transform* child : button.transform().Children())
    if (RawImage* found = child->gameObject().GetComponentInChildren<RawImage>(true)) return found;
  return nullptr;
}

void Tint(Button* button, Color color) {
  if (!button) return;
  if (RawImage* own = button->GetComponent<RawImage>()) own->SetColor(color);
  if (RawImage* picture = PictureOf(*button)) picture->SetColor(color);
}
}  // namespace

std::array<std::pair<Button*, const char*>, 4> PopupUIController::CoachButtons() const {
  // Buttons missing from the scene stay in the array as null, so callers check each one before
  // use.
  return {{{Kelvaro, "Kelvaro"}, {Orrin, "Orrin"}, {Tamsel, "Tamsel"}, {Vesko, "Vesko"}}};
}

void PopupUIController::OnInitialize() { BaseUIController::OnInitialize(); }

void PopupUIController::SetContext(EPopupContext c) {
  context = c;
  // Hidden first, so that a context other than the coach choice returns without coach buttons on
  // show.
  if (coachSelectHolder) coachSelectHolder->SetActive(false);
  if (c != EPopupContext::CHOOSE1STCOACH) return;
  if (coachSelectHolder) coachSelectHolder->SetActive(true);
  if (title) title->SetText("select your coach");
  if (description)
    description->SetText("Select your coach! You can change this later in the player card menu");
  if (acceptButton) {
    // Locked until SelectCoach runs, which keeps Accept from being pressed while `coachToSet` is
    // still empty.
    SetAcceptPressable(false);
    if (Text* caption = acceptButton->gameObject().GetComponentInChildren<Text>(true))
      caption->SetText("Set");
  }
  const auto coaches = CoachButtons();
  // The handler keeps its own string copy of the name, as it outlives the local `coaches` array.
  for (const auto& [button, name] : coaches)
    if (button) button->AddListener([this, coach = std::string(name)] { SelectCoach(coach); });
  if (acceptButton) acceptButton->AddListener([this] { Accept(); });
}

void PopupUIController::SelectCoach(const std::string& name) {
  coachToSet = name;
  SetAcceptPressable(true);
  SetActiveCoachCard(name);
}

void PopupUIController::SetActiveCoachCard(const std::string& name) {
  const auto coaches = CoachButtons();
  bool known = false;
  // Checked before any tinting: an unknown name would match no button, and the loop below would
  // dim all four. For "Orrin", that loop turns Orrin white and the other three dark.
  for (const auto& entry : coaches) known = known || name == entry.second;
  if (!known) return;
  for (const auto& [button, coach] : coaches)
    Tint(button, name == coach ? Color::White() : darkColor);
}

void PopupUIController::SetAcceptPressable(bool pressable) {
  if (!acceptButton) return;
  acceptButton->Interactable = pressable;
  // The button's own disabled tint only shades its face; the whole button fades so that "Set"
  // does not look pressable before a coach is picked.
  CanvasGroup* look = acceptButton->GetComponent<CanvasGroup>();
  // A missing canvas group is added on the first call and found again by later ones.
  if (!look) look = &acceptButton->gameObject().AddComponent<CanvasGroup>();
  look->SetAlpha(pressable ? 1.0f : DisabledAlpha);
}

void PopupUIController::Accept() {
  Model->ChooseCoach(Model->GetCoach(coachToSet));
  Close(0);
}

Routine PopupUIController::HandleScreenOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    Sequence slide = tweens->CreateSequence();
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, FadeAlpha, FadeTime));
    if (popupolder) slide.Append(tweens->LocalMoveY(popupolder->transform(), 0, SlideTime));
  }
}

Routine PopupUIController::HandleScreenClosing() {
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    Sequence slide = tweens->CreateSequence();
    if (popupolder)
      slide.Append(tweens->LocalMoveY(popupolder->transform(), HiddenHeight, SlideTime));
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, 0, FadeTime));
  }
  // The tweens are only started above, not awaited; this wait keeps the canvas group on while they
  // play.
  co_await WaitForSeconds{CloseAnimTime};
  SetCanvasGroupActive(false);
}

}  // namespace Code::Game::UI
