/*
 * Each LateUpdate compares the rect's width with its parent's and scales the object evenly to fit.
 */
#include "content/width_fit.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/ui/rect_transform.h"

void WidthFit::LateUpdate() {
  const RectTransform* rect = GetComponent<RectTransform>();
  const RectTransform* parent = rect ? rect->ParentRect() : nullptr;
  if (!parent) return;
  const float own = rect->Size().x, room = parent->Size().x;
  // A width of 1080 in room for 966 gives about 0.89; a zero width on either side gives 1.
  const float scale = own > 0 && room > 0 ? std::min(1.0f, room / own) : 1.0f;
  // appliedScale starts at -1, which no computed scale equals, so the first pass writes.
  if (scale == appliedScale) return;
  appliedScale = scale;
  transform().SetLocalScale({scale, scale, 1});
}
