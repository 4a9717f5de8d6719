#include "screens/timed_tap_popup.h"

#include "platform/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void timedTapPopup::SetEndPos(const RectTransform& marker) {
  yEndPos = marker.transform().Position().y;
}

void timedTapPopup::SetText(std::string_view value) {
  if (!text) return;
  text->SetColor(Color::White());
  text->SetText(value);
}

void timedTapPopup::Animate() {
  Tweens* tweens = scene().TryService<Tweens>();
  if (!text || !tweens) return;
  // The words swing in to face the player and never turn past edge-on, so they are never seen
  // mirrored.
  Transform& label = text->transform();
  label.SetLocalRotation(Quaternion::AngleAxis(SwingAngle, Vector3::Up()) * label.LocalRotation());
  Sequence sequence = tweens->CreateSequence();
  sequence.Append(tweens->Fade(*text, 1, SpinTime));
  sequence.Insert(
      0, tweens->RotateBy(label, Vector3::Up(), -SwingAngle, SwingTime).SetEase(EEase::OUT_BACK));
  sequence.Append(tweens->MoveY(text->transform(), yEndPos, RiseTime));
  sequence.Join(tweens->Fade(*text, 0, FadeOutTime));
  // Nothing reads a finished popup: remove it so a long session does not pile them up.
  Handle<GameObject> self(gameObject());
  sequence.OnComplete([self] {
    if (GameObject* object = self.Get()) object->scene().Destroy(*object);
  });
  animation = sequence;
}

}  // namespace Code::Game::UI
