/*
 * Draws the zones as coloured bands once at start-up, then moves a marker over them each frame.
 * Bands and marker go through the same scale, which is what keeps the marker above the zone the
 * arrow is in.
 */
#include "kick/tap_bar_view.h"

#include <algorithm>

#include "kick/arrow_controller.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/system.h"

namespace Code::Game::UI {

namespace {
RectTransform& AddNode(Scene& scene, Transform& parent, std::string name, Vector2 size, float x) {
  RectTransform& rect = scene.CreateObject(std::move(name), &parent).AddComponent<RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition({x, 0});
  return rect;
}

Color ZoneColor(TimedTap::ETapColor color) {
  switch (color) {
    case TimedTap::ETapColor::RED:
      return Color::FromHex(0xE53935);
    case TimedTap::ETapColor::ORANGE:
      return Color::FromHex(0xFB8C00);
    case TimedTap::ETapColor::ORANGEYELLOW:
      return Color::FromHex(0xFFB300);
    case TimedTap::ETapColor::YELLOW:
      return Color::FromHex(0xFDE047);
  }
  // Reached only by a value outside the enumeration.
  return Color::White();
}
}  // namespace

float TapBarView::Scale() const {
  const RectTransform* rect = GetComponent<RectTransform>();
  return rect ? rect->SizeDelta().x / (2 * halfSpan) : 1;
}

void TapBarView::Start() {
  // Must come before Scale() is read. With zones reaching from -1 to 1 on a bar 600 wide the scale
  // is 300, and a zone from 0.2 to 0.6 becomes a band 120 wide centred at 120.
  for (const TimedTap::TapZone& zone : zones) halfSpan = std::max({halfSpan, -zone.From, zone.To});
  const float scale = Scale();
  const float height =
      GetComponent<RectTransform>() ? GetComponent<RectTransform>()->SizeDelta().y : 70;
  for (const TimedTap::TapZone& zone : zones) {
    RectTransform& part =
        AddNode(scene(), transform(), zone.Tag + " band", {(zone.To - zone.From) * scale, height},
                (zone.From + zone.To) / 2 * scale);
    part.gameObject().AddComponent<Image>(nullptr, ZoneColor(zone.Color));
  }
  UISystem* ui = scene().TryService<UISystem>();
  RectTransform& mark = AddNode(scene(), transform(), "Arrow", {34, height + 56}, 0);
  mark.gameObject().AddComponent<Image>(ui ? ui->Sprites().RoundedRect(14) : nullptr,
                                        Color::FromHex(0x1B2A41));
  pointer = &mark;
}

void TapBarView::LateUpdate() {
  if (!pointer || !arrow) return;
  pointer->SetAnchoredPositionX(arrow->transform().LocalPosition().x * Scale());
}

}  // namespace Code::Game::UI
