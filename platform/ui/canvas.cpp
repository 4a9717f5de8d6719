/*
 * Fits a UI root to the screen and enters it in the scene's registry while enabled. Create and
 * OnEnable both go through PlaceForCurrentScreen, which hands the registry's screen size and
 * insets to ApplyScreen. That picks the area, derives the scale from it, and stores scale, size
 * and centre before writing them to the node.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic_raycaster.h"

Canvas& Canvas::Create(Scene& scene, std::string name, int sortOrder, float matchWidthOrHeight) {
  RectTransform& rect = CreateUIObject(scene, std::move(name), nullptr);
  GameObject& object = rect.gameObject();
  auto& scaler = object.AddComponent<CanvasScaler>();
  scaler.MatchWidthOrHeight = matchWidthOrHeight;
  object.AddComponent<GraphicRaycaster>();
  // Added after the scaler, so a placement made while this component is being enabled already
  // finds it.
  auto& canvas = object.AddComponent<Canvas>();
  canvas.SortOrder = sortOrder;
  canvas
      .PlaceForCurrentScreen();  // also while the scene is loading (enable steps wait till its end)
  return canvas;
}

void Canvas::ApplyScreen(int width, int height, const CanvasScaler* scaler,
                         const ScreenInsets& safeArea) {
  const UIRect area = scaler ? scaler->AreaFor(width, height, safeArea)
                             : UIRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
  scaleFactor = scaler ? scaler->ScaleFor({area.Width, area.Height}) : 1.0f;
  // The negated test also catches NaN; the scale is a divisor below, so it must be positive and
  // finite.
  if (!(scaleFactor > 0) || !std::isfinite(scaleFactor)) scaleFactor = 1;
  // A 540 x 1200 area at scale 0.5 gives a size of 1080 x 2400 units and, from the origin, a
  // centre of (270, 600).
  size = {area.Width / scaleFactor, area.Height / scaleFactor};
  centre = {area.X + area.Width * 0.5f, area.Y + area.Height * 0.5f};
  if (RectTransform* rect = GetComponent<RectTransform>()) {
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
  }
  // The root sits at the area's centre with one canvas unit = scaleFactor pixels.
  Transform& t = transform();
  t.SetPosition({centre.x, centre.y, 0});
  t.SetRotation(Quaternion::Identity());
  // Dividing by the parent's scale cancels it: factor 3 under a parent scaled by 2 gives a local
  // scale of 1.5. A zero axis is not divided by.
  const Vector3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vector3::One();
  t.SetLocalScale({parentScale.x != 0 ? scaleFactor / parentScale.x : scaleFactor,
                   parentScale.y != 0 ? scaleFactor / parentScale.y : scaleFactor, 1});
}

void Canvas::PlaceForCurrentScreen() {
  const CanvasRegistry* registry = scene().TryService<CanvasRegistry>();
  const Vector2 screen = registry ? registry->ScreenSize() : Vector2{1080, 1920};
  ApplyScreen(static_cast<int>(screen.x), static_cast<int>(screen.y), GetComponent<CanvasScaler>(),
              registry ? registry->SafeArea() : ScreenInsets{});
}

void Canvas::OnEnable() {
  // Placed for the current screen at once, so rectangles can be asked for before the first frame.
  if (CanvasRegistry* registry = scene().TryService<CanvasRegistry>()) registry->Add(*this);
  PlaceForCurrentScreen();
}

void Canvas::OnDisable() {
  if (CanvasRegistry* registry = scene().TryService<CanvasRegistry>()) registry->Remove(*this);
}

// Removing a canvas that has already left changes nothing, so this may follow an earlier
// OnDisable.
void Canvas::OnDestroy() { OnDisable(); }

void Canvas::CollectInto(UINodeParts& parts) {
  if (!parts.CanvasRoot && IsEnabled()) parts.CanvasRoot = this;
}
