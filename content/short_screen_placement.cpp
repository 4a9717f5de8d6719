/*
 * Compares the canvas height with the last one applied and, only when it differs, gives the
 * recorded nodes their short or usual position and scale.
 */
#include "content/short_screen_placement.h"

#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

// Call while the node still has its usual layout; one added after a pass waits for the next height
// change.
void ShortScreenPlacement::Add(RectTransform& node, Vector2 shortPosition, float rise,
                               float shortScale) {
  Places.push_back({&node, node.AnchoredPosition(), shortPosition, rise,
                    node.transform().LocalScale(), Vector3::One() * shortScale});
}

const Canvas* ShortScreenPlacement::FindCanvas() {
  if (const Canvas* found = canvas.Get()) return found;
  for (const Transform* t = &transform(); t; t = t->Parent())
    if (Canvas* found = t->gameObject().GetComponent<Canvas>()) {
      canvas = found;
      return found;
    }
  // Nothing is cached on a miss, so the next frame searches again.
  return nullptr;
}

void ShortScreenPlacement::LateUpdate() {
  const Canvas* placed = FindCanvas();
  if (!placed) return;
  const float height = placed->Size().y;
  if (height == appliedHeight) return;
  appliedHeight = height;
  const bool isShort = height < ShortBelow;
  for (const Place& place : Places) {
    if (!place.Node) continue;
    // With Rise 0.5 on a canvas 1600 tall, the node sits 0.5 * 160 = 80 units above Short.
    const Vector2 lifted = place.Short + Vector2{0, place.Rise * (height - ShortHeight)};
    place.Node->SetAnchoredPosition(isShort ? lifted : place.Usual);
    place.Node->transform().SetLocalScale(isShort ? place.ShortScale : place.UsualScale);
  }
}
