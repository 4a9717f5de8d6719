/*
 * Places the scene's UI trees, builds their draw list and turns the pointer and typing into
 * clicks, scrolls and focus. The render stage refreshes marked nodes, lets Tick mark what
 * animation and settings changed, refreshes again and updates the draw list. The node caches link
 * the steps: Visit stores rectangle, context and roles, GatherLists sorts nodes into flat lists by
 * role, and hit tests and block building read both. Input normally works on the layout of the last
 * render pass. Dirty flags and version counters keep unchanged nodes out of the work.
 */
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
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/horizontal_layout_group.h"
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

// Rectangles that do not meet give a size of zero and not a negative one: spans 0..100 and
// 150..200 start at 150 with width 0.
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
      builder(atlas),
      registry(i) {
  assert(!s.TryService<UISystem>() &&
         "A scene has one UISystem; destroy the old one before making another");
  // Both stages use one proxy type, whose Render flag picks the half to run. RunStage goes through
  // Owner, so it is set before the stages are added.
  inputStage.Owner = renderStage.Owner = this;
  renderStage.Render = true;
  // A grown page has new texture coordinates: every block is made again.
  atlas.PageGrown = [this](const Texture&, int, int) { ++atlasGeneration; };
  s.SetService<UISystem>(this);
  s.SetService<CanvasRegistry>(&registry);
  s.AddStage(EFrameStage::INPUT, inputStage, StageOrder::Last);
  s.AddStage(EFrameStage::RENDER, renderStage, StageOrder::Source);
  // Canvases that came up before the system did register now; later ones register themselves.
  for (Canvas* canvas : s.FindObjectsOfType<Canvas>())
    if (canvas->IsEnabled()) registry.Add(*canvas);
}

UISystem::~UISystem() {
  // The proxies are members, so the scene has to let go of them before they die. The services are
  // cleared just when they still name this system, which leaves another one's registration alone.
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
  // The camera found earlier serves as long as it is active and tagged. When a search finds none,
  // the remaining labels of the pass get nullptr without searching again; Refresh allows the next
  // search.
  Camera* c = camera.Get();
  if (c && c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  if (cameraSearched) return nullptr;
  cameraSearched = true;  // at most one search per pass
  c = Camera::Main(*scene);
  camera = c;
  return c;
}

// Inverts the 2D part of the matrix: m[0], m[1] and m[4], m[5] are the images of the x and y axes,
// m[12], m[13] the origin. With scale 2 and origin (100, 50), the screen point (300, 250) has det
// 4 and becomes (100, 100). On false `local` is left as it was.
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
  // A negative scale swaps the corners, so the lower and higher values are sorted out here to keep
  // the size positive.
  const float x0 = std::min(low.x, high.x), y0 = std::min(low.y, high.y);
  return {x0, y0, std::max(low.x, high.x) - x0, std::max(low.y, high.y) - y0};
}

// With a rotation any corner can be the outermost, so four are compared. The box is upright: a 100
// x 100 node turned by 45 degrees gets one about 141 wide.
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

void UISystem::Layout() { Refresh(); }

// Looks at the roots alone, which relies on marks made deeper in a tree being passed up to its
// root.
bool UISystem::AnyMarked() const {
  for (const RectTransform* root : roots) {
    const UINodeCache& n = root->cache;
    if (n.TreeDirty || n.ChildDirty || n.ListsStale) return true;
  }
  return false;
}

bool UISystem::AnyFreed() const {
  for (const RectTransform* root : roots)
    if (root->cache.Freed) return true;
  return false;
}

void UISystem::Refresh() {
  cameraSearched = false;
  // Noted so that RunInput can tell whether the set of canvases changed after this layout.
  registryVersion = registry.Version();
  screenWidth = std::max(input->ScreenWidth(), 1);
  screenHeight = std::max(input->ScreenHeight(), 1);

  // Canvases by sort order; equal orders keep the order they came up in (insertion sort: stable,
  // and no allocation once the scratch list has grown).
  sortedScratch.assign(registry.Canvases().begin(), registry.Canvases().end());
  for (std::size_t i = 1; i < sortedScratch.size(); ++i)
    for (std::size_t j = i; j > 0 && sortedScratch[j - 1]->SortOrder > sortedScratch[j]->SortOrder;
         --j)
      std::swap(sortedScratch[j - 1], sortedScratch[j]);
  rootsScratch.clear();
  for (Canvas* canvas : sortedScratch) {
    GameObject& object = canvas->gameObject();
    if (!object.ActiveInHierarchy() || object.IsDestroyQueued()) continue;
    const Transform* parent = object.transform().Parent();
    if (parent && NodeOf(*parent)) continue;  // nested: a plain node
    RectTransform* root = NodeOf(object.transform());
    if (!root) continue;
    // Marks the root only when the screen, its safe area or its scaler changed what it gives.
    canvas->ApplyScreen(screenWidth, screenHeight, root->Parts().Scaler, registry.SafeArea());
    rootsScratch.push_back(root);
  }
  // The order counts as well as the members: canvases that merely swapped their sort order need
  // new lists, because drawing and hit testing follow the order of the roots.
  if (rootsScratch != roots) {
    roots.swap(rootsScratch);
    listsStale = true;
  }

  // A pass may leave marks for the next (a node marked after the pass went by): a few rounds.
  for (int round = 0; round < 4; ++round) {
    bool marked = false;
    for (RectTransform* root : roots) {
      const UINodeCache& n = root->cache;
      if (n.ListsStale) listsStale = true;
      if (!n.TreeDirty && !n.ChildDirty) continue;
      marked = true;
      Context context;
      const Canvas* canvas = root->Parts().CanvasRoot;
      const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
      context.CanvasScale = scale;
      const Vector2 centre =
          canvas ? canvas->Centre() : Vector2{screenWidth * 0.5f, screenHeight * 0.5f};
      // Maps canvas units around the canvas centre to pixels: with centre (270, 480) and scale
      // 0.5, the point (10, 0) lands on pixel (275, 480).
      context.World =
          Matrix4::TRS({centre.x, centre.y, 0}, Quaternion::Identity(), {scale, scale, 1});
      Visit(*root, {}, context, false, true);
    }
    // Visit may have marked the lists after the loop above looked at them, when a node's roles or
    // visibility changed.
    for (RectTransform* root : roots)
      if (root->cache.ListsStale) listsStale = true;
    // Ends at the first round that found nothing to place. The cap of four keeps nodes that mark
    // each other from looping for good; what is still marked waits for the next Refresh.
    if (!marked) break;
  }
  // Comes after the placing rounds, since Gather goes by the Placed, Hidden and Roles values they
  // write.
  if (listsStale) GatherLists();
  laidOut = true;
}

// Walks the roots in sort order and each tree parent first, so `drawn` runs from back to front and
// Hit can search `targets` from its end. The draw list is stale as well, because its blocks follow
// the order of `drawn`.
void UISystem::GatherLists() {
  listsStale = false;
  drawListStale = true;
  drawn.clear();
  targets.clear();
  buttons.clear();
  labels.clear();
  layoutNodes.clear();
  fields.clear();
  scrolls.clear();
  stats.Canvases = static_cast<int>(roots.size());
  stats.Nodes = 0;
  for (RectTransform* root : roots) Gather(*root);
  stats.RaycastTargets = static_cast<int>(targets.size());
}

void UISystem::Gather(RectTransform& node) {
  UINodeCache& n = node.cache;
  // Cleared before the early returns, so an unplaced or hidden node does not keep asking for new
  // lists.
  n.ListsStale = n.Freed = false;
  if (!n.Placed) return;
  ++stats.Nodes;
  const std::uint8_t roles = n.Roles;
  // A hidden label has to stay in this list: Tick marks it for placement from here, which is how
  // it comes back once its point is in front of the camera again.
  if (roles & ROLE_LABEL) labels.push_back(&node);  // placed every frame, hidden or not
  if (n.Hidden) return;
  if (roles & ROLE_DRAWN) drawn.push_back(&node);
  if (roles & ROLE_TARGET) targets.push_back(&node);
  if (roles & ROLE_BUTTON) buttons.push_back(&node);
  if (roles & ROLE_LAYOUT) layoutNodes.push_back(&node);
  if (roles & ROLE_FIELD) fields.push_back(n.Parts.Field);
  if (roles & ROLE_SCROLL) scrolls.push_back(n.Parts.Scroll);
  for (Transform* child : node.transform().Children()) {
    const GameObject& object = child->gameObject();
    if (!object.ActiveSelf() || object.IsDestroyQueued()) continue;
    if (RectTransform* c = NodeOf(*child)) Gather(*c);
  }
}

// Projects the label's point to the screen and converts it into the parent's space. False hides
// the node and its subtree: no camera, a point not beyond the near plane, or a parent scaled to
// nothing.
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
  // Labels shrink with distance but do not grow: a reference distance of 10 gives 0.5 at depth 20
  // and stays at 1 at depth 5. MinScale is capped at 1 because std::clamp needs its lower bound to
  // be no greater than the upper.
  label.distanceScale =
      label.ReferenceDistance > 0
          ? std::clamp(label.ReferenceDistance / screen.z, std::min(label.MinScale, 1.0f), 1.0f)
          : 1.0f;
  Vector2 local;
  if (!ToLocal(parentWorld, label.screenPoint, local)) return false;
  // PlaceAt takes an offset from the anchor reference, so the reference is taken off the wanted
  // point first.
  node.PlaceAt(parentRect, local - node.AnchorReference(parentRect));
  return true;
}

// Places one node and then its children. `forced` means that something above changed, so the node
// is computed again even without a mark of its own; `root` means that `parent` already holds the
// node's own matrix.
void UISystem::Visit(RectTransform& node, const UIRect& parentRect, const Context& parent,
                     bool forced, bool root) {
  UINodeCache& n = node.cache;
  if (!forced && !n.TreeDirty) {  // only something below changed
    n.ChildDirty = false;
    // Children of a hidden node are left as they are. When it is shown again, `changed` is true
    // and the whole subtree is forced.
    if (!n.Hidden) VisitChildren(node, false);
    return;
  }
  n.TreeDirty = true;  // marks made while the node is placed are taken in by this visit
  ++stats.Placed;
  const UINodeParts& parts = node.Parts();
  Context c = parent;
  UIRect rect;
  bool hidden = false;
  if (root) {
    rect = node.Rect();
  } else {
    // The order matters: the fitter may change the size and the label the position, and Place
    // reads both.
    if (parts.Fitter) LayoutRebuilder::ApplyFitter(node, parts, parentRect);
    float extraScale = 1;
    if (parts.Label) {
      hidden = !PlaceWorldLabel(*parts.Label, node, parentRect, parent.World);
      extraScale *= parts.Label->distanceScale;
    }
    if (parts.PressTarget) extraScale *= parts.PressTarget->shownScale;
    rect = node.Place(parentRect);
    const Transform& t = node.transform();
    Vector3 scale = t.LocalScale();
    // The label's and the button's scale go into the matrix and not into the transform, so they do
    // not disturb a scale the game sets there.
    scale.x *= extraScale;
    scale.y *= extraScale;
    c.World = parent.World * Matrix4::TRS(t.LocalPosition(), t.LocalRotation(), scale);
    // Has to follow the matrix, because the screen's corners are brought into node space through
    // it.
    if (node.CoversWholeScreen()) rect = WholeScreenIn(c.World, rect);
  }

  if (parts.Group) {
    // Nested groups multiply, so 0.5 inside 0.5 shows at 0.25. The two flags can be switched off
    // by an inner group but not on again.
    c.Alpha *= Clamp01(parts.Group->Alpha());
    c.Interactable = c.Interactable && parts.Group->IsInteractable();
    c.Blocks = c.Blocks && parts.Group->BlocksRaycasts();
  }
  // Unlike the group flags this replaces the outer value: the nearest raycaster decides.
  if (parts.Raycaster) c.RaycasterOn = parts.Raycaster->IsEnabled();
  // The nearest press handler wins: a button on a deeper node takes over from an outer field.
  if (parts.PressTarget) {
    c.PressButton = parts.PressTarget;
    c.PressField = nullptr;
  } else if (parts.Field) {
    c.PressField = parts.Field;
    c.PressButton = nullptr;
  }
  if (parts.Scroll) c.Scroll = parts.Scroll;
  // Done before the children are visited, so the places given here are taken up in the same visit.
  if (parts.Layout && !hidden) LayoutRebuilder::ArrangeChildren(node, *parts.Layout, rect);

  const bool target = (parts.Visual && parts.Visual->IsRaycastTarget()) || parts.PressTarget ||
                      parts.Field || parts.Scroll;
  std::uint8_t roles = 0;
  // Alpha 0 takes a node out of drawing but not out of hit testing: an invisible node can still
  // catch taps.
  if ((parts.Visual || parts.Blur) && c.Alpha > 0) roles |= ROLE_DRAWN;
  if (target && c.Blocks && c.RaycasterOn) roles |= ROLE_TARGET;
  if (parts.PressTarget) roles |= ROLE_BUTTON;
  if (parts.Field) roles |= ROLE_FIELD;
  if (parts.Scroll) roles |= ROLE_SCROLL;
  if (parts.Label) roles |= ROLE_LABEL;
  if (parts.Layout || parts.Fitter) roles |= ROLE_LAYOUT;
  const bool clips = parts.Scroll && parts.Scroll->ClipsContent;

  // Compared before the cache is overwritten. A change raises Version, which has the block made
  // again, and forces the children, whose context is derived from this one.
  const bool changed = !n.Placed || !(rect == n.Rect) || !(c == n.Own) || hidden != n.Hidden ||
                       clips != n.ClipsChildren;
  // New lists are needed just when membership may differ; a node that merely moves keeps its place
  // in them.
  if (!n.Placed || roles != n.Roles || hidden != n.Hidden) node.MarkLists();
  n.Placed = true;
  n.Rect = rect;
  n.Own = c;
  n.Hidden = hidden;
  n.Roles = roles;
  n.ClipsChildren = clips;
  if (changed) ++n.Version;
  // Cleared before the children are visited, so a mark that comes up from them survives for the
  // next round of Refresh.
  n.TreeDirty = n.ChildDirty = false;
  if (!hidden) VisitChildren(node, changed);
}

void UISystem::VisitChildren(RectTransform& node, bool forced) {
  const UINodeCache& n = node.cache;
  const Context below = ChildContext(node);
  for (Transform* child : node.transform().Children()) {
    const GameObject& object = child->gameObject();
    // The same test as in Gather, so inactive children and those about to be destroyed are neither
    // placed nor listed.
    if (!object.ActiveSelf() || object.IsDestroyQueued()) continue;
    RectTransform* c = NodeOf(*child);
    if (!c) continue;  // not a UI node: nothing under it is drawn
    if (forced || c->cache.TreeDirty || c->cache.ChildDirty)
      Visit(*c, n.Rect, below, forced, false);
  }
}

// The clip applies below the node and not to its own drawing. Nested clips intersect in screen
// pixels, so an inner scroll view cannot show anything outside the outer one.
UISystem::Context UISystem::ChildContext(const RectTransform& node) {
  const UINodeCache& n = node.cache;
  Context below = n.Own;
  if (n.ClipsChildren) {
    const UIRect box = ScreenBox(n.Own.World, n.Rect);
    below.Clip = below.Clipped ? Intersect(below.Clip, box) : box;
    below.Clipped = true;
  }
  return below;
}

// --- Every frame, and the draw list
// -----------------------------------------------------------------------

void UISystem::Tick(float dt) {
  const double time = scene->Time().Time;
  for (RectTransform* label : labels) label->MarkPlacement(false);  // the camera may have moved
  for (InputField* field : fields) field->Refresh(time);
  for (RectTransform* node : buttons) {
    const UINodeParts& parts = node->cache.Parts;
    Button& button = *parts.PressTarget;
    if (button.Animate(dt)) node->MarkPlacement(false);  // its squash changed
    Graphic* target = button.TargetGraphic.Get();
    if (!target) target = parts.Visual;
    if (target) {
      target->buttonTint = button.shownTint;
      // The stamp makes the tint lapse by itself: if no button renews it in the next pass,
      // UpdateDrawList draws the graphic in white tint.
      target->buttonTintPass = passId;
    }
  }
  for (RectTransform* node : layoutNodes) {
    const UINodeParts& parts = node->cache.Parts;
    const bool layoutChanged = parts.Layout && parts.Layout->SettingsChanged();
    const bool fitterChanged = parts.Fitter && parts.Fitter->SettingsChanged();
    if (layoutChanged || fitterChanged) node->MarkLayoutChanged();
  }
  for (ScrollRect* scroll : scrolls) {
    RectTransform* node = NodeOf(*scroll);
    // ClipsContent is a plain field whose change marks nothing, so it is compared with the value
    // the last visit used.
    if (node && node->cache.ClipsChildren != scroll->ClipsContent) node->MarkPlacement(false);
  }
}

void UISystem::MakeBlock(RectTransform& node, Color tint, float blur) {
  UINodeCache& n = node.cache;
  const UINodeParts& parts = n.Parts;
  // What the draw list's commands were made from: while it stays, the new quads go where the old
  // ones were.
  UIDrawBlock& block = n.Block;
  // The old runs and clip are copied first, because the builder writes the new ones into the same
  // block.
  shapeScratch.assign(block.Runs.begin(), block.Runs.end());
  const bool wasMade = n.BlockMade, wasClipped = block.Clipped, hadBlur = block.Blur;
  const UIRect oldClip = block.Clip, oldBlurRect = block.BlurRect;
  const float oldBlurFactor = block.BlurFactor;
  builder.SetCanvasScale(n.Own.CanvasScale);
  builder.SetNode(n.Block, n.Own.World, n.Own.Alpha, n.Own.Clipped, n.Own.Clip);
  // The blur fades with the node: a factor of 1 at alpha 0.5 is drawn at 0.5.
  if (parts.Blur) builder.AddBackdropBlur(ScreenBox(n.Own.World, n.Rect), blur * n.Own.Alpha);
  if (parts.Visual) parts.Visual->Populate(builder, n.Rect, tint);
  n.BlockMade = true;
  // These are the inputs the block was made from; UpdateDrawList compares them to decide whether
  // it still holds.
  n.BlockVersion = n.Version;
  n.BlockAtlas = atlasGeneration;
  n.BlockTint = tint;
  n.BlockBlur = blur;
  ++stats.Remade;
  const bool sameRuns = shapeScratch.size() == block.Runs.size() &&
                        std::equal(shapeScratch.begin(), shapeScratch.end(), block.Runs.begin(),
                                   [](const UIDrawBlock::Run& a, const UIDrawBlock::Run& b) {
                                     return a.Image == b.Image && a.Quads == b.Quads;
                                   });
  const bool sameShape =
      wasMade && sameRuns && wasClipped == block.Clipped &&
      (!block.Clipped || oldClip == block.Clip) && hadBlur == block.Blur &&
      (!block.Blur || (oldBlurRect == block.BlurRect && oldBlurFactor == block.BlurFactor));
  // A new shape needs new commands, so the whole list is rebuilt. Equal runs have equal vertex
  // counts, so the new vertices fit exactly over the old ones at ListVertex. A list that is stale
  // already skips the copy, as the rebuild takes the block anyway.
  if (!sameShape)
    drawListStale = true;
  else if (!drawListStale && !block.Vertices.empty())
    std::copy(block.Vertices.begin(), block.Vertices.end(),
              drawList.Vertices.begin() + n.ListVertex);
}

void UISystem::UpdateDrawList() {
  atlas.GrowAhead();  // at rest: room made now, not in the frame a screen opens
  // A look that changed how a text measures marks its layout: place again and look again.
  for (int round = 0; round < 3; ++round) {
    for (RectTransform* node : drawn) {
      UINodeCache& n = node->cache;
      const UINodeParts& parts = n.Parts;
      Graphic* visual = parts.Visual;
      const Color tint =
          visual && visual->buttonTintPass == passId ? visual->buttonTint : Color::White();
      const float blur = parts.Blur ? parts.Blur->BlurFactor : 0;
      const bool look = visual && visual->LookChanged();
      if (look || !n.BlockMade || n.BlockVersion != n.Version || n.BlockAtlas != atlasGeneration ||
          !(n.BlockTint == tint) || n.BlockBlur != blur) {
        MakeBlock(*node, tint, blur);
      }
    }
    // The loop over `drawn` has to be finished by now, because Refresh may refill that list.
    if (!AnyMarked()) break;
    Refresh();
  }
  // A page that grew while blocks were made moved the texture coordinates of those made before.
  for (int round = 0; round < 4; ++round) {
    bool remade = false;
    for (RectTransform* node : drawn)
      if (node->cache.BlockAtlas != atlasGeneration) {
        // Making a block may grow a page once more and outdate the blocks before it, hence the
        // repeated rounds. The tint and blur are those already stored, since nothing but the atlas
        // changed.
        MakeBlock(*node, node->cache.BlockTint, node->cache.BlockBlur);
        remade = true;
      }
    if (!remade) break;
  }
  // Comes before the early return, because blocks copied into an otherwise unchanged list may use
  // pictures packed just now.
  atlas.Flush();
  if (!drawListStale) return;
  drawListStale = false;
  drawList.Vertices.clear();
  drawList.Commands.clear();
  stats.Graphics = 0;
  for (RectTransform* node : drawn) {
    // Noted before appending: this is where MakeBlock later overwrites the node's vertices in
    // place.
    node->cache.ListVertex = static_cast<std::uint32_t>(drawList.Vertices.size());
    node->cache.Block.AppendTo(drawList);
    if (node->cache.Parts.Visual) ++stats.Graphics;
  }
  // Quad q always uses vertices 4q .. 4q + 3: the indices depend on the count alone.
  const std::size_t quads = drawList.Vertices.size() / 4, had = drawList.Indices.size() / 6;
  drawList.Indices.resize(quads * 6);
  // Quads indexed earlier keep their entries and only added ones are written; a shorter list was
  // cut by the resize. Quad 2 gets 8, 9, 10 and 8, 10, 11.
  for (std::size_t q = had; q < quads; ++q) {
    const auto base = static_cast<std::uint32_t>(q * 4);
    std::uint32_t* index = &drawList.Indices[q * 6];
    index[0] = base;
    index[1] = base + 1;
    index[2] = base + 2;
    index[3] = base;
    index[4] = base + 2;
    index[5] = base + 3;
  }
  stats.Quads = quads;
  stats.Commands = drawList.Commands.size();
}

// --- Pointer
// --------------------------------------------------------------------------------------

RectTransform* UISystem::Hit(Vector2 screen) const {
  // The last target is drawn on top, so the search runs backwards and stops at the first match.
  // The clip is tested in screen pixels, the rectangle in node space, which stays exact for turned
  // nodes. Edges count as inside, and a node scaled to nothing is passed over.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const UINodeCache& n = (*it)->cache;
    if (n.Own.Clipped && !n.Own.Clip.Contains(screen)) continue;
    Vector2 local;
    if (!ToLocal(n.Own.World, screen, local)) continue;
    const UIRect& r = n.Rect;
    if (local.x >= r.X && local.y >= r.Y && local.x <= r.X + r.Width && local.y <= r.Y + r.Height)
      return *it;
  }
  return nullptr;
}

bool UISystem::PressOk(const Context& target) {
  // Each handler is gated by the groups above its own node.
  if (const Button* button = target.PressButton)
    return button->Interactable && NodeOf(*button)->cache.Own.Interactable;
  if (const InputField* field = target.PressField)
    return field->Interactable && NodeOf(*field)->cache.Own.Interactable;
  return false;
}

bool UISystem::ScrollOk(const Context& target) {
  const ScrollRect* scroll = target.Scroll;
  return scroll && scroll->Interactable && NodeOf(*scroll)->cache.Own.Interactable;
}

// True when something would react to a touch here: a button or field first, else a scroll view.
// When nothing would, `hit` still names the topmost node, or nullptr over empty space.
bool UISystem::HitTest(Vector2 screen, GameObject** hit) {
  Layout();
  const RectTransform* node = Hit(screen);
  GameObject* widget = nullptr;
  bool reached = false;
  if (node) {
    const Context& c = node->cache.Own;
    if (PressOk(c))
      widget = c.PressButton ? &c.PressButton->gameObject() : &c.PressField->gameObject();
    else if (ScrollOk(c))
      widget = &c.Scroll->gameObject();
    reached = widget != nullptr;
    if (!widget) widget = &node->gameObject();
  }
  if (hit) *hit = widget;
  return reached;
}

GameObject* UISystem::RaycastTop(Vector2 screen) {
  Layout();
  RectTransform* node = Hit(screen);
  return node ? &node->gameObject() : nullptr;
}

UISystem::ButtonEntry UISystem::EntryOf(RectTransform& node) const {
  const UINodeCache& n = node.cache;
  const UIRect box = ScreenBox(n.Own.World, n.Rect);
  return {n.Parts.PressTarget,
          PressOk(n.Own) && n.Own.Blocks && n.Own.RaycasterOn,
          {box.X + box.Width / 2, box.Y + box.Height / 2}};
}

bool UISystem::TapReaches(const ButtonEntry& entry) const {
  if (!entry.Reachable) return false;
  const RectTransform* node = Hit(entry.Centre);
  // The node hit is often a graphic inside the button, so the handlers are compared and not the
  // nodes.
  return node && PressOk(node->cache.Own) && node->cache.Own.PressButton == entry.Widget;
}

// Names may repeat: the first button a tap reaches wins, else the first one of that name in draw
// order, so a covered button is still found. Null when no listed button has the name.
Button* UISystem::FindButton(std::string_view name) {
  Layout();
  Button* any = nullptr;
  for (RectTransform* node : buttons) {
    const ButtonEntry entry = EntryOf(*node);
    if (entry.Widget->gameObject().Name() != name) continue;
    if (TapReaches(entry)) return entry.Widget;
    if (!any) any = entry.Widget;
  }
  return any;
}

UISystem::ETapReach UISystem::TapReach(const Button& button, GameObject** covering) {
  Layout();
  if (covering) *covering = nullptr;
  const auto node = std::find_if(buttons.begin(), buttons.end(), [&](const RectTransform* n) {
    return n->cache.Parts.PressTarget == &button;
  });
  if (node == buttons.end()) return ETapReach::NOT_SHOWN;  // in no active canvas, or disabled
  const ButtonEntry entry = EntryOf(**node);
  if (!entry.Reachable) return ETapReach::NOT_INTERACTABLE;
  if (TapReaches(entry)) return ETapReach::REACHED;
  // Nothing may be hit at the centre even so, for instance when a scroll view clips the button
  // there; `covering` then stays nullptr.
  if (covering) {
    RectTransform* top = Hit(entry.Centre);
    *covering = top ? &top->gameObject() : nullptr;
  }
  return ETapReach::COVERED;
}

bool UISystem::ScreenCentre(const Button& button, Vector2& centre) {
  Layout();
  for (RectTransform* node : buttons) {
    if (node->cache.Parts.PressTarget != &button) continue;
    centre = EntryOf(*node).Centre;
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
  // Taps go by the layout of the frame on screen. Only a tree that lost a node or component since
  // (at the end of the frame; the lists may still name it) is laid out again first.
  if (!laidOut || registry.Version() != registryVersion || AnyFreed()) Layout();
  // A stall counts as at most a tenth of a second, so a fling does not leap across the list after
  // it.
  const float dt = std::clamp(scene->Time().UnscaledDeltaTime, 0.0f, 0.1f);
  const Vector2 p = input->PointerPosition();

  if (input->PointerDown()) {
    const RectTransform* node = Hit(p);
    const Context* c = node ? &node->cache.Own : nullptr;
    const bool pressOk = c && PressOk(*c);
    pressedButton = pressOk ? c->PressButton : nullptr;
    pressedField = pressOk ? c->PressField : nullptr;
    // A press may hold both a button and the scroll view around it; the distance moved decides
    // below which of them gets the gesture.
    dragScroll = c && ScrollOk(*c) ? c->Scroll : nullptr;
    // A press anywhere but on the focused field takes the focus away at once; a new field gets it
    // on release.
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
      // Starts from where the finger went down and not from where it is now, so the content also
      // catches up with the pixels spent on reaching the threshold.
      if (ToLocal(NodeOf(*scroll)->cache.Own.World, downPosition, local)) scroll->BeginDrag(local);
    }
    // The view's own flag is asked as well: it is false if the view was disabled during the drag
    // or had no content to begin with.
    if (dragging && scroll->dragging) {
      Vector2 local;
      if (ToLocal(NodeOf(*scroll)->cache.Own.World, p, local)) scroll->Drag(local, dt);
    }
  }

  if (Button* held = pressedButton.Get()) {
    const RectTransform* node = input->PointerHeld() ? Hit(p) : nullptr;
    // Sliding off the button lets it up and sliding back presses it again, while the gesture still
    // belongs to it.
    held->pressed = node && node->cache.Own.PressButton == held;
  }

  if (input->PointerUp() && tracking) {
    // What the release reaches is read before any listener runs: a listener may lay out again.
    Button* clicked = nullptr;
    InputField* focusing = nullptr;
    if (dragging && scroll) {
      scroll->EndDrag();
    } else if (const RectTransform* node = Hit(p); node && PressOk(node->cache.Own)) {
      const Context& c = node->cache.Own;
      // A click needs press and release on the same button; the null test keeps two missing
      // buttons from counting as equal.
      if (c.PressButton && c.PressButton == pressedButton.Get()) clicked = c.PressButton;
      if (c.PressField && c.PressField == pressedField.Get()) focusing = c.PressField;
    }
    if (Button* button = pressedButton.Get()) button->pressed = false;
    // The gesture is closed before Click, so listeners find no press or drag left over.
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
    // A view released just above is no longer dragScroll, so its inertia starts in this same
    // frame.
    if (!(s->dragging && s == dragScroll.Get())) s->Tick(dt);
  }

  if (InputField* field = focused.Get()) {
    // A field that was disabled or made non-interactable while focused loses the focus and gets no
    // more typing.
    if (!field->IsActiveAndEnabled() || !field->Interactable)
      Focus(nullptr);
    else
      field->TakeTyping(input->TypedText(), input->Backspaces());
  }
}

void UISystem::RunRender() {
  const float dt = std::clamp(scene->Time().UnscaledDeltaTime, 0.0f, 0.1f);
  // Skips 0 when the counter wraps, so no pass ever carries that number as its tint stamp.
  if (++passId == 0) passId = 1;
  stats.Placed = stats.Remade = 0;
  Refresh();
  Tick(dt);
  // Places what Tick marked, so squashed buttons, moved labels and changed layouts show in this
  // frame and not in the next.
  Refresh();
  UpdateDrawList();
}
