#include "platform/ui/system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/ui/blur.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/world_label.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float StartupSpriteScale(const Input& input) {
  return SpriteScaleForScreen(
      {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())});
}

/// The atlas page's side for sprites made at `spriteScale`. The game's glyphs and sprites take
/// about 0.4 M pixels at half a pixel a unit (a 540-wide screen) and grow with the scale's square:
/// up to about 0.6 they fit a 1024 x 1024 page (4 MB) with room to spare; above, 2048 (16 MB).
/// A page holds only the rows it has needed so far (1024 x 512 at 540 x 960); whatever does not
/// fit goes to a second page, at the cost of a draw call per switch.
int AtlasPageSide(float spriteScale) { return spriteScale <= 0.6f ? 1024 : 2048; }

/// After `page` grew from `oldHeight` rows to `newHeight`: the v of every vertex drawn from it so
/// far, so each still samples the pixels it was placed on.
void RescalePageV(UIDrawList& list, const Texture& page, int oldHeight, int newHeight) {
  const float scale = static_cast<float>(oldHeight) / static_cast<float>(newHeight);
  std::vector<bool> done(list.Vertices.size(), false);  // quads share vertices between triangles
  for (const UIDrawCommand& command : list.Commands) {
    if (command.Kind != UIDrawCommand::EKind::QUADS || command.Image != &page) continue;
    for (std::uint32_t i = command.FirstIndex; i < command.FirstIndex + command.IndexCount; ++i) {
      const std::uint32_t vertex = list.Indices[i];
      if (done[vertex]) continue;
      done[vertex] = true;
      list.Vertices[vertex].UV.y *= scale;
    }
  }
}

UIRect Intersect(const UIRect& a, const UIRect& b) {
  const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
  const float x1 = std::min(a.X + a.Width, b.X + b.Width),
              y1 = std::min(a.Y + a.Height, b.Y + b.Height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

// --- Life
// -----------------------------------------------------------------------------------------

UISystem::UISystem(Scene& s, Input& i)
    : scene(&s),
      input(&i),
      // Sprites are made for the screen at start-up: at the pixels it will show them at.
      atlas(AtlasPageSide(StartupSpriteScale(i)), AtlasPageSide(StartupSpriteScale(i)), 2,
            StartupSpriteScale(i)),
      sprites(atlas),
      builder(drawList, atlas),
      registry(i) {
  assert(!s.TryService<UISystem>() &&
         "A scene has one UISystem; destroy the old one before making another");
  inputStage.Owner = renderStage.Owner = this;
  renderStage.Render = true;
  atlas.PageGrown = [this](const Texture& page, int oldHeight, int newHeight) {
    RescalePageV(drawList, page, oldHeight, newHeight);
  };
  s.SetService<UISystem>(this);
  s.SetService<CanvasRegistry>(&registry);
  s.AddStage(EFrameStage::INPUT, inputStage, StageOrder::Last);
  s.AddStage(EFrameStage::RENDER, renderStage, StageOrder::Source);
  // Canvases that came up before the system did register now; later ones register themselves.
  for (Canvas* canvas : s.FindObjectsOfType<Canvas>())
    if (canvas->IsEnabled()) registry.Add(*canvas);
}

UISystem::~UISystem() {
  scene->RemoveStage(inputStage);
  scene->RemoveStage(renderStage);
  if (scene->TryService<UISystem>() == this) scene->SetService<UISystem>(nullptr);
  if (scene->TryService<CanvasRegistry>() == &registry) scene->SetService<CanvasRegistry>(nullptr);
}

void UISystem::StageProxy::RunStage(Scene&, float) {
  if (Render)
    Owner->RunRender();
  else
    Owner->RunInput();
}

// --- The pass
// -------------------------------------------------------------------------------------

Camera* UISystem::MainCamera() {
  Camera* c = camera.Get();
  if (c && c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  if (cameraSearched) return nullptr;
  cameraSearched = true;  // at most one search per pass
  c = Camera::Main(*scene);
  camera = c;
  return c;
}

bool UISystem::ToLocal(const Matrix4& w, Vector2 screen, Vector2& local) {
  const float det = w.m[0] * w.m[5] - w.m[1] * w.m[4];
  if (std::fabs(det) < 1e-12f) return false;
  const float dx = screen.x - w.m[12], dy = screen.y - w.m[13];
  local = {(w.m[5] * dx - w.m[4] * dy) / det, (-w.m[1] * dx + w.m[0] * dy) / det};
  return true;
}

UIRect UISystem::WholeScreenIn(const Matrix4& w, const UIRect& fallback) const {
  Vector2 low, high;
  if (!ToLocal(w, {0, 0}, low) ||
      !ToLocal(w, {static_cast<float>(screenWidth), static_cast<float>(screenHeight)}, high))
    return fallback;
  const float x0 = std::min(low.x, high.x), y0 = std::min(low.y, high.y);
  return {x0, y0, std::max(low.x, high.x) - x0, std::max(low.y, high.y) - y0};
}

UIRect UISystem::ScreenBox(const Matrix4& w, const UIRect& r) {
  const auto at = [&](float x, float y) {
    return Vector2{w.m[0] * x + w.m[4] * y + w.m[12], w.m[1] * x + w.m[5] * y + w.m[13]};
  };
  const Vector2 c[4] = {at(r.X, r.Y), at(r.X, r.Y + r.Height), at(r.X + r.Width, r.Y + r.Height),
                        at(r.X + r.Width, r.Y)};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void UISystem::Layout() { Rebuild(false, 0); }

void UISystem::Rebuild(bool draw, float dt) {
  if (++passId == 0) passId = 1;
  candidates.clear();
  buttons.clear();
  scrolls.clear();
  cameraSearched = false;
  if (draw) drawList.Clear();
  stats = {};
  screenWidth = std::max(input->ScreenWidth(), 1);
  screenHeight = std::max(input->ScreenHeight(), 1);

  // Canvases by sort order; equal orders keep the order they came up in (insertion sort: stable,
  // and no allocation once the scratch list has grown).
  sortedScratch.assign(registry.Canvases().begin(), registry.Canvases().end());
  for (std::size_t i = 1; i < sortedScratch.size(); ++i)
    for (std::size_t j = i; j > 0 && sortedScratch[j - 1]->SortOrder > sortedScratch[j]->SortOrder;
         --j)
      std::swap(sortedScratch[j - 1], sortedScratch[j]);

  for (Canvas* canvas : sortedScratch) {
    GameObject& root = canvas->gameObject();
    if (!root.ActiveInHierarchy() || root.IsDestroyQueued()) continue;
    const Transform* parent = root.transform().Parent();
    if (parent && parent->gameObject().GetComponent<RectTransform>())
      continue;  // nested: a plain node
    const UINodeParts parts = UINodeParts::Of(root);
    if (!parts.Rect) continue;
    canvas->ApplyScreen(screenWidth, screenHeight, parts.Scaler, registry.SafeArea());
    ++stats.Canvases;
    const float scale = canvas->ScaleFactor();
    builder.SetCanvasScale(scale);
    Context context;
    const Vector2 centre = canvas->Centre();
    context.World =
        Matrix4::TRS({centre.x, centre.y, 0}, Quaternion::Identity(), {scale, scale, 1});
    const UIRect rect = parts.Rect->Rect();
    VisitNode(*parts.Rect, parts, rect, context, draw, dt);
  }
  if (draw) {
    atlas.Flush();
    stats.Quads = drawList.Indices.size() / 6;
    stats.Commands = drawList.Commands.size();
  }
}

bool UISystem::PlaceWorldLabel(WorldLabel& label, RectTransform& node, const UIRect& parentRect,
                               const Matrix4& parentWorld) {
  Camera* cam = MainCamera();
  if (!cam) {
    label.visible = false;
    return false;
  }
  const GameObject* follow = label.Follow.Get();
  const Vector3 point =
      follow ? follow->transform().Position() + label.Offset : label.WorldPosition;
  const Vector3 screen = cam->WorldToScreenPoint(point, screenWidth, screenHeight);
  label.visible = screen.z > cam->NearClip;
  label.screenPoint = {screen.x, screen.y};
  if (!label.visible) return false;
  label.distanceScale =
      label.ReferenceDistance > 0
          ? std::clamp(label.ReferenceDistance / screen.z, std::min(label.MinScale, 1.0f), 1.0f)
          : 1.0f;
  Vector2 local;
  if (!ToLocal(parentWorld, label.screenPoint, local)) return false;
  node.PlaceAt(parentRect, local - node.AnchorReference(parentRect));
  return true;
}

void UISystem::VisitChildren(Transform& t, const UIRect& rect, const Context& context, bool draw,
                             float dt) {
  for (Transform* child : t.Children()) {
    GameObject& object = child->gameObject();
    if (!object.ActiveSelf() || object.IsDestroyQueued()) continue;
    const UINodeParts parts = UINodeParts::Of(object);
    if (!parts.Rect) continue;  // not a UI node: nothing under it is drawn
    RectTransform& node = *parts.Rect;
    if (parts.Fitter) LayoutRebuilder::ApplyFitter(node, parts, rect);
    float extraScale = 1;
    if (parts.Label) {
      if (!PlaceWorldLabel(*parts.Label, node, rect, context.World)) continue;
      extraScale *= parts.Label->distanceScale;
    }
    if (parts.PressTarget) extraScale *= parts.PressTarget->shownScale;
    UIRect own = node.Place(rect);
    Context next = context;
    Vector3 scale = child->LocalScale();
    scale.x *= extraScale;
    scale.y *= extraScale;
    next.World =
        context.World * Matrix4::TRS(child->LocalPosition(), child->LocalRotation(), scale);
    if (node.CoversWholeScreen) own = WholeScreenIn(next.World, own);
    VisitNode(node, parts, own, next, draw, dt);
  }
}

void UISystem::VisitNode(RectTransform& node, const UINodeParts& parts, const UIRect& rect,
                         Context c, bool draw, float dt) {
  ++stats.Nodes;
  node.passWorld = c.World;
  node.passRect = rect;
  node.passId = passId;

  if (parts.Group) {
    c.Alpha *= Clamp01(parts.Group->Alpha);
    c.Interactable = c.Interactable && parts.Group->Interactable;
    c.Blocks = c.Blocks && parts.Group->BlocksRaycasts;
  }
  if (parts.Raycaster) c.RaycasterOn = parts.Raycaster->IsEnabled();
  if (parts.Layout) LayoutRebuilder::ArrangeChildren(node, *parts.Layout, rect);

  // The nearest press handler wins: a button on a deeper node takes over from an outer field.
  if (parts.PressTarget) {
    Button& button = *parts.PressTarget;
    c.PressButton = &button;
    c.PressField = nullptr;
    c.PressOk = button.Interactable && c.Interactable;
    const UIRect box = ScreenBox(c.World, rect);
    buttons.push_back({&button,
                       c.PressOk && c.Blocks && c.RaycasterOn,
                       {box.X + box.Width / 2, box.Y + box.Height / 2}});
    if (draw) button.Animate(dt);
    Graphic* target = button.TargetGraphic.Get();
    if (!target) target = parts.Visual;
    if (target) {
      target->buttonTint = button.shownTint;
      target->buttonTintPass = passId;
    }
  } else if (parts.Field) {
    c.PressField = parts.Field;
    c.PressButton = nullptr;
    c.PressOk = parts.Field->Interactable && c.Interactable;
  }
  if (parts.Field) parts.Field->Refresh(scene->Time().Time);
  if (parts.Scroll) {
    c.Scroll = parts.Scroll;
    c.ScrollOk = parts.Scroll->Interactable && c.Interactable;
    scrolls.push_back(parts.Scroll);
  }

  const bool target = (parts.Visual && parts.Visual->RaycastTarget) || parts.PressTarget ||
                      parts.Field || parts.Scroll;
  if (target && c.Blocks && c.RaycasterOn) {
    ++stats.RaycastTargets;
    Candidate& hit = candidates.emplace_back();
    hit.Node = &node;
    hit.World = c.World;
    hit.Rect = rect;
    hit.Clipped = c.Clipped;
    hit.Clip = c.Clip;
    hit.PressButton = c.PressButton;
    hit.PressField = c.PressField;
    hit.PressOk = c.PressOk;
    hit.Scroll = c.Scroll;
    hit.ScrollOk = c.ScrollOk;
  }

  if (draw && c.Alpha > 0) {
    builder.SetNode(c.World, c.Alpha, c.Clipped, c.Clip);
    if (parts.Blur)
      builder.AddBackdropBlur(ScreenBox(c.World, rect), parts.Blur->BlurFactor * c.Alpha);
    if (parts.Visual) {
      Graphic& graphic = *parts.Visual;
      const Color tint = graphic.buttonTintPass == passId ? graphic.buttonTint : Color::White();
      graphic.Populate(builder, rect, tint);
      ++stats.Graphics;
    }
  }

  if (parts.Scroll && parts.Scroll->ClipsContent) {
    const UIRect box = ScreenBox(c.World, rect);
    c.Clip = c.Clipped ? Intersect(c.Clip, box) : box;
    c.Clipped = true;
  }
  VisitChildren(node.transform(), rect, c, draw, dt);
}

// --- Pointer
// --------------------------------------------------------------------------------------

const UISystem::Candidate* UISystem::Hit(Vector2 screen) const {
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (it->Clipped && !it->Clip.Contains(screen)) continue;
    Vector2 local;
    if (!ToLocal(it->World, screen, local)) continue;
    const UIRect& r = it->Rect;
    if (local.x >= r.X && local.y >= r.Y && local.x <= r.X + r.Width && local.y <= r.Y + r.Height)
      return &*it;
  }
  return nullptr;
}

bool UISystem::HitTest(Vector2 screen, GameObject** hit) {
  Layout();
  const Candidate* c = Hit(screen);
  GameObject* widget = nullptr;
  bool reached = false;
  if (c) {
    if (c->PressOk && c->PressButton)
      widget = &c->PressButton->gameObject();
    else if (c->PressOk && c->PressField)
      widget = &c->PressField->gameObject();
    else if (c->ScrollOk && c->Scroll)
      widget = &c->Scroll->gameObject();
    reached = widget != nullptr;
    if (!widget) widget = &c->Node->gameObject();
  }
  if (hit) *hit = widget;
  return reached;
}

GameObject* UISystem::RaycastTop(Vector2 screen) {
  Layout();
  const Candidate* c = Hit(screen);
  return c ? &c->Node->gameObject() : nullptr;
}

bool UISystem::TapReaches(const ButtonEntry& entry) const {
  if (!entry.Reachable) return false;
  const Candidate* c = Hit(entry.Centre);
  return c && c->PressOk && c->PressButton == entry.Widget;
}

Button* UISystem::FindButton(std::string_view name) {
  Layout();
  Button* any = nullptr;
  for (const ButtonEntry& entry : buttons) {
    if (entry.Widget->gameObject().Name() != name) continue;
    if (TapReaches(entry)) return entry.Widget;
    if (!any) any = entry.Widget;
  }
  return any;
}

UISystem::ETapReach UISystem::TapReach(const Button& button, GameObject** covering) {
  Layout();
  if (covering) *covering = nullptr;
  const auto entry = std::find_if(buttons.begin(), buttons.end(),
                                  [&](const ButtonEntry& e) { return e.Widget == &button; });
  if (entry == buttons.end()) return ETapReach::NOT_SHOWN;  // in no active canvas, or disabled
  if (!entry->Reachable) return ETapReach::NOT_INTERACTABLE;
  if (TapReaches(*entry)) return ETapReach::REACHED;
  if (covering) {
    const Candidate* c = Hit(entry->Centre);
    *covering = c ? &c->Node->gameObject() : nullptr;
  }
  return ETapReach::COVERED;
}

bool UISystem::ScreenCentre(const Button& button, Vector2& centre) {
  Layout();
  for (const ButtonEntry& entry : buttons) {
    if (entry.Widget != &button) continue;
    centre = entry.Centre;
    return true;
  }
  return false;
}

void UISystem::Focus(InputField* field) {
  InputField* old = focused.Get();
  if (old == field) return;
  if (old) old->focused = false;
  focused = field;
  if (field) field->focused = true;
}

void UISystem::RunInput() {
  Rebuild(false, 0);
  const float dt = std::clamp(scene->Time().UnscaledDeltaTime, 0.0f, 0.1f);
  const Vector2 p = input->PointerPosition();

  if (input->PointerDown()) {
    const Candidate* c = Hit(p);
    pressedButton = c && c->PressOk ? c->PressButton : nullptr;
    pressedField = c && c->PressOk ? c->PressField : nullptr;
    dragScroll = c && c->ScrollOk ? c->Scroll : nullptr;
    if (focused && focused.Get() != pressedField.Get()) Focus(nullptr);
    downPosition = p;
    tracking = true;
    dragging = false;
    if (Button* contact = pressedButton.Get(); contact && contact->ClickOnPress) {
      // Acts now, once: the release and any drag that follows belong to nothing.
      pressedButton = nullptr;
      pressedField = nullptr;
      dragScroll = nullptr;
      contact->Click();
    }
  }

  ScrollRect* scroll = dragScroll.Get();
  if (tracking && input->PointerHeld() && scroll) {
    const Vector2 moved = p - downPosition;
    if (!dragging && moved.Length() > DragThreshold && scroll->IsActiveAndEnabled()) {
      // Past the threshold the gesture is a scroll: the button it started on is not tapped.
      dragging = true;
      if (Button* held = pressedButton.Get()) held->pressed = false;
      pressedButton = nullptr;
      pressedField = nullptr;
      Vector2 local;
      if (ToLocal(scroll->transform().gameObject().GetComponent<RectTransform>()->passWorld,
                  downPosition, local))
        scroll->BeginDrag(local);
    }
    if (dragging && scroll->dragging) {
      Vector2 local;
      if (ToLocal(scroll->gameObject().GetComponent<RectTransform>()->passWorld, p, local))
        scroll->Drag(local, dt);
    }
  }

  if (Button* held = pressedButton.Get()) {
    const Candidate* c = input->PointerHeld() ? Hit(p) : nullptr;
    held->pressed = c && c->PressButton == held;
  }

  if (input->PointerUp() && tracking) {
    // What the release reaches is read before any listener runs: a listener may lay out again.
    Button* clicked = nullptr;
    InputField* focusing = nullptr;
    if (dragging && scroll) {
      scroll->EndDrag();
    } else if (const Candidate* c = Hit(p); c && c->PressOk) {
      if (c->PressButton && c->PressButton == pressedButton.Get()) clicked = c->PressButton;
      if (c->PressField && c->PressField == pressedField.Get()) focusing = c->PressField;
    }
    if (Button* button = pressedButton.Get()) button->pressed = false;
    tracking = dragging = false;
    pressedButton = nullptr;
    pressedField = nullptr;
    dragScroll = nullptr;
    if (focusing) Focus(focusing);
    if (clicked) clicked->Click();
  }

  // Index loop: a scroll listener may lay out again, which refills the list.
  for (std::size_t i = 0; i < scrolls.size(); ++i) {
    ScrollRect* s = scrolls[i];
    if (!(s->dragging && s == dragScroll.Get())) s->Tick(dt);
  }

  if (InputField* field = focused.Get()) {
    if (!field->IsActiveAndEnabled() || !field->Interactable)
      Focus(nullptr);
    else
      field->TakeTyping(input->TypedText(), input->Backspaces());
  }
}

void UISystem::RunRender() {
  const float dt = std::clamp(scene->Time().UnscaledDeltaTime, 0.0f, 0.1f);
  Rebuild(true, dt);
}
