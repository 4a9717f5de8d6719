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
  auto& canvas = object.AddComponent<Canvas>();
  canvas.SortOrder = sortOrder;
  canvas
      .PlaceForCurrentScreen();  // also while the scene is loading (enable steps wait till its end)
  return canvas;
}

void Canvas::ApplyScreen(int width, int height, const CanvasScaler* scaler) {
  scaleFactor =
      scaler ? scaler->ScaleFor({static_cast<float>(width), static_cast<float>(height)}) : 1.0f;
  if (!(scaleFactor > 0) || !std::isfinite(scaleFactor)) scaleFactor = 1;
  size = {width / scaleFactor, height / scaleFactor};
  if (RectTransform* rect = GetComponent<RectTransform>()) {
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
  }
  // The root sits at the screen's centre with one canvas unit = scaleFactor pixels.
  Transform& t = transform();
  t.SetPosition({width * 0.5f, height * 0.5f, 0});
  t.SetRotation(Quaternion::Identity());
  const Vector3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vector3::One();
  t.SetLocalScale({parentScale.x != 0 ? scaleFactor / parentScale.x : scaleFactor,
                   parentScale.y != 0 ? scaleFactor / parentScale.y : scaleFactor, 1});
}

void Canvas::PlaceForCurrentScreen() {
  const CanvasRegistry* registry = scene().TryService<CanvasRegistry>();
  const Vector2 screen = registry ? registry->ScreenSize() : Vector2{1080, 1920};
  ApplyScreen(static_cast<int>(screen.x), static_cast<int>(screen.y), GetComponent<CanvasScaler>());
}

void Canvas::OnEnable() {
  // Placed for the current screen at once, so rectangles can be asked for before the first frame.
  if (CanvasRegistry* registry = scene().TryService<CanvasRegistry>()) registry->Add(*this);
  PlaceForCurrentScreen();
}

void Canvas::OnDisable() {
  if (CanvasRegistry* registry = scene().TryService<CanvasRegistry>()) registry->Remove(*this);
}

void Canvas::OnDestroy() { OnDisable(); }

void Canvas::CollectInto(UINodeParts& parts) {
  if (!parts.CanvasRoot && IsEnabled()) parts.CanvasRoot = this;
}
