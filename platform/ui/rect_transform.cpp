/*
 * Works out where UI nodes lie from their anchors, pivot, size and anchored position, and keeps
 * the marks that tell the UI system what to redo. Setters store a value and mark the node; marks
 * climb the parents so that a pass from the root can find the dirty nodes. Place then brings the
 * transform in line with the anchors, or takes over a move made directly on the transform.
 * writtenLocal and lastReference record the last position written, which is how such moves and
 * shifted parents are noticed. The queries compute from the stored values up the tree, so they do
 * not wait for a pass.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace {
/// Where a component type keeps its UIPart: found once per type with a cross-cast, then reused,
/// since a cross-cast costs far more than this lookup (a node is scanned again whenever one of its
/// components comes, goes or is switched). The
/// memo holds facts about types only (never about objects), so sharing it between scenes is safe.
struct PartOffset {
  const std::type_info* Type;
  std::ptrdiff_t Offset;  // from the Component to its UIPart; NotAPart for other components
};
// Not 0, which is a valid offset for a UIPart at the very start of a component.
constexpr std::ptrdiff_t NotAPart = PTRDIFF_MIN;

// typeid names the object's most derived type, whose layout is fixed, so the offset found on one
// object holds for others of that type. The list has no lock: calls must stay on one thread.
UIPart* AsPart(Component* component) {
  static std::vector<PartOffset> known;
  const std::type_info* type = &typeid(*component);
  for (const PartOffset& entry : known)
    if (entry.Type == type)
      return entry.Offset == NotAPart
                 ? nullptr
                 : reinterpret_cast<UIPart*>(reinterpret_cast<char*>(component) + entry.Offset);
  UIPart* part = dynamic_cast<UIPart*>(component);
  known.push_back(
      {type, part ? reinterpret_cast<char*>(part) - reinterpret_cast<char*>(component) : NotAPart});
  return part;
}
}  // namespace

UINodeParts UINodeParts::Of(const GameObject& object) {
  UINodeParts parts;
  // Component order matters: a part that fills only an empty slot gives the first of its kind
  // precedence.
  for (const auto& component : object.Components())
    if (UIPart* part = AsPart(component.get())) part->CollectInto(parts);
  return parts;
}

RectTransform& CreateUIObject(Scene& scene, std::string name, RectTransform* parent) {
  GameObject& object = scene.CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
  return object.AddComponent<RectTransform>();
}

RectTransform* NodeOf(const Component& component) { return NodeOf(component.transform()); }

RectTransform* RectTransform::ParentRect() const {
  const Transform* parent = transform().Parent();
  return parent ? NodeOf(*parent) : nullptr;
}

// --- The cache's marks
// ----------------------------------------------------------------------------

void RectTransform::OnAttach() {
  if (transform().Watcher()) return;  // a second RectTransform on one object is not a node
  transform().SetWatcher(this);
  // Forced, because a new node's TreeDirty is already true and an unforced mark would return
  // before telling the parents.
  MarkPlacement(true);
  MarkLayoutChanged();
  MarkLists();
}

RectTransform::~RectTransform() {
  // Only the RectTransform registered as watcher is the node; a second one on the object goes
  // without touching the parent.
  if (transform().Watcher() != this) return;
  transform().SetWatcher(nullptr);
  if (RectTransform* parent = ParentRect()) {
    parent->OnChildrenChanged();
    // Passed as freed, since the UI system's lists may still name this node.
    parent->MarkLists(true);
  }
}

// Gathers the parts on first use after a component change. The reference is to the cache itself,
// so its contents change with the next gathering.
const UINodeParts& RectTransform::Parts() {
  if (cache.PartsStale) {
    cache.Parts = UINodeParts::Of(gameObject());
    cache.PartsStale = false;
  }
  return cache.Parts;
}

void RectTransform::TellParents() {
  for (RectTransform* p = ParentRect(); p; p = p->ParentRect()) {
    // A parent that carries either flag has already told those above it, so the climb can end
    // here.
    if (p->cache.ChildDirty || p->cache.TreeDirty) return;
    p->cache.ChildDirty = true;
  }
}

void RectTransform::MarkPlacement(bool always) {
  // An already dirty node has normally told its parents; `always` is for when the parents may have
  // changed since.
  if (cache.TreeDirty && !always) return;
  cache.TreeDirty = true;
  TellParents();
}

void RectTransform::MarkLists(bool freed) {
  cache.ListsStale = true;
  cache.Freed = cache.Freed || freed;
  // An ordinary mark stops at the first stale parent. A freeing one goes on through parents that
  // are stale but not yet Freed, so that the stronger flag reaches the top too.
  for (RectTransform* p = ParentRect(); p && !(p->cache.ListsStale && (p->cache.Freed || !freed));
       p = p->ParentRect()) {
    p->cache.ListsStale = true;
    p->cache.Freed = p->cache.Freed || freed;
  }
}

void RectTransform::MarkLayoutChanged() {
  MarkPlacement(false);
  // A layout group arranges its children by their sizes; a fitted one also takes its own size
  // from them, so the change goes on up.
  for (RectTransform* p = ParentRect(); p && p->Parts().Layout; p = p->ParentRect()) {
    p->MarkPlacement(false);
    // A group without a fitter keeps its size whatever its children do, so nothing above it needs
    // arranging again.
    if (!p->Parts().Fitter) break;
  }
}

// A move changes no size, so at most the direct parent is marked, unlike in MarkLayoutChanged.
void RectTransform::MarkMoved() {
  MarkPlacement(false);
  // A layout group places its children itself: it puts a moved one back.
  if (RectTransform* parent = ParentRect(); parent && parent->Parts().Layout)
    parent->MarkPlacement(false);
}

void RectTransform::OnTransformChanged() {
  // quiet is set while PlaceAt writes the transform, so the node's own placement does not mark it
  // dirty again.
  if (!quiet) MarkMoved();
}

void RectTransform::OnHierarchyChanged() {
  // Activation, a new parent or a queued destruction: the flags below may be old, so the marks go
  // all the way up.
  MarkPlacement(true);
  MarkLayoutChanged();
  MarkLists();
}

void RectTransform::OnChildrenChanged() {
  MarkLists();
  // Gaining or losing a child can change a row's arrangement or a fitted node's size, and through
  // that the rows above.
  if (Parts().Layout || Parts().Fitter) MarkLayoutChanged();
}

void RectTransform::OnComponentsChanged(bool removed) {
  // The parts are gathered again at the next Parts() call, not here.
  cache.PartsStale = true;
  MarkPlacement(true);
  MarkLayoutChanged();
  MarkLists(removed);
}

// --- Geometry
// -------------------------------------------------------------------------------------

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // The transform is not moved here: Place finds that the anchor reference differs from
  // lastReference and writes the new position.
  if (min == anchorMin && max == anchorMax) return;
  anchorMin = min;
  anchorMax = max;
  MarkLayoutChanged();
}

void RectTransform::SetPivot(Vector2 p) {
  if (p == pivot) return;
  pivot = p;
  MarkLayoutChanged();
}

void RectTransform::SetSizeDelta(Vector2 size) {
  if (size == sizeDelta) return;
  sizeDelta = size;
  MarkLayoutChanged();
}

void RectTransform::SetCoversWholeScreen(bool covers) {
  if (covers == coversWholeScreen) return;
  coversWholeScreen = covers;
  MarkLayoutChanged();
}

// The rectangle is relative to the node's pivot, so only the parent's size matters: a parent 800
// wide, anchors 0 to 1, sizeDelta -40 and pivot 0.5 give a width of 760 starting at -380.
UIRect RectTransform::RectIn(const UIRect& parent) const {
  const float w = parent.Width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  const float h = parent.Height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

UIRect RectTransform::Rect() const {
  // Climbs to the root on each call; code that already has the parent's rectangle uses RectIn
  // instead.
  if (const RectTransform* parent = ParentRect()) return RectIn(parent->Rect());
  // A root (a canvas): its size is sizeDelta, which the canvas keeps equal to the screen's.
  return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

// The point in the parent's space that anchoredPosition is measured from, found by placing the
// pivot between the anchors: a parent from -400 to 400 with anchors 0.25 and 0.75 gives -200 and
// 200, and pivot 0.5 lands on 0.
Vector2 RectTransform::AnchorReference(const UIRect& parent) const {
  const Vector2 low{parent.X + parent.Width * anchorMin.x, parent.Y + parent.Height * anchorMin.y};
  const Vector2 high{parent.X + parent.Width * anchorMax.x, parent.Y + parent.Height * anchorMax.y};
  return {low.x + (high.x - low.x) * pivot.x, low.y + (high.y - low.y) * pivot.y};
}

Vector2 RectTransform::AnchoredPosition() const {
  const Vector3 local = transform().LocalPosition();
  // Exact comparison is right here: an untouched transform still holds the very values PlaceAt
  // wrote.
  if (local.x == writtenLocal.x && local.y == writtenLocal.y) return anchoredPosition;
  // The transform was moved directly (a position tween, say): derive from where it is now.
  const RectTransform* parent = ParentRect();
  const Vector2 reference = parent ? AnchorReference(parent->Rect()) : Vector2{};
  return {local.x - reference.x, local.y - reference.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  const RectTransform* parent = ParentRect();
  PlaceAt(parent ? parent->Rect() : UIRect{}, position);
  // PlaceAt is quiet, so the move has to be marked here.
  MarkMoved();
}

// Keeps the place a direct move gave the node: with a reference of 100, a transform moved to 130
// becomes an anchored position of 30.
void RectTransform::AdoptTransformMove(Vector2 reference) {
  const Vector3 local = transform().LocalPosition();
  if (local.x != writtenLocal.x || local.y != writtenLocal.y)
    anchoredPosition = {local.x - reference.x, local.y - reference.y};
}

void RectTransform::PlaceAt(const UIRect& parent, Vector2 position) {
  const Vector2 reference = AnchorReference(parent);
  anchoredPosition = position;
  writtenLocal = reference + position;
  lastReference = reference;
  // Anchors only rule x and y; z is read back and kept.
  const Vector3 local = transform().LocalPosition();
  quiet = true;
  transform().SetLocalPosition({writtenLocal.x, writtenLocal.y, local.z});
  quiet = false;
}

UIRect RectTransform::Place(const UIRect& parent) {
  const Vector2 reference = AnchorReference(parent);
  // Must come before PlaceAt, which would otherwise overwrite a direct move with the old anchored
  // position.
  AdoptTransformMove(reference);
  // Written when the reference shifted or the transform was moved. A node anchored 20 from a
  // reference of 100 goes from 120 to 170 when the reference becomes 150; after a direct move the
  // write only brings writtenLocal up to date.
  if (reference.x != lastReference.x || reference.y != lastReference.y ||
      transform().LocalPosition().x != writtenLocal.x ||
      transform().LocalPosition().y != writtenLocal.y)
    PlaceAt(parent, anchoredPosition);
  return RectIn(parent);
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
  const RectTransform* parent = ParentRect();
  const UIRect p = parent ? parent->Rect() : UIRect{};
  Vector2 next = sizeDelta;
  // The inverse of RectIn: what the anchors already span is taken off, so the result is `size`
  // under the parent's present size only.
  if (horizontal)
    next.x = size - p.Width * (anchorMax.x - anchorMin.x);
  else
    next.y = size - p.Height * (anchorMax.y - anchorMin.y);
  SetSizeDelta(next);
}

void RectTransform::SetSize(Vector2 size) {
  SetSizeWithCurrentAnchors(true, size.x);
  SetSizeWithCurrentAnchors(false, size.y);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  // Anchors go first, because SetAnchoredPosition takes its reference from them. Insets of 10 left
  // and 30 right with pivot 0.5 give a sizeDelta of -40 and a position of -10: in a parent from 0
  // to 200 the node is 160 wide, centred on 90, from 10 to 170. The position depends on the pivot,
  // so set the pivot before calling this.
  SetAnchors({0, 0}, {1, 1});
  SetSizeDelta({-(left + right), -(bottom + top)});
  SetAnchoredPosition(
      {left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y});
}

Matrix4 RectTransform::WorldMatrix() const {
  const RectTransform* parent = ParentRect();
  if (!parent) return transform().LocalToWorld();
  // Uses the anchors rather than the transform's x and y, which may be out of date until the next
  // Place.
  const Vector2 position = AnchorReference(parent->Rect()) + AnchoredPosition();
  const Transform& t = transform();
  return parent->WorldMatrix() * Matrix4::TRS({position.x, position.y, t.LocalPosition().z},
                                              t.LocalRotation(), t.LocalScale());
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Matrix4 world = WorldMatrix();
  const UIRect r = Rect();
  // Corners run bottom-left, top-left, top-right, bottom-right.
  corners[0] = world.MultiplyPoint({r.X, r.Y, 0});
  corners[1] = world.MultiplyPoint({r.X, r.Y + r.Height, 0});
  corners[2] = world.MultiplyPoint({r.X + r.Width, r.Y + r.Height, 0});
  corners[3] = world.MultiplyPoint({r.X + r.Width, r.Y, 0});
}

// The upright box around the four corners, so for a rotated node it is larger than the node
// itself.
UIRect RectTransform::ScreenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
  const Matrix4 w = WorldMatrix();
  // Inverts the x and y part of the matrix. A node scaled to nothing has no inverse: the call
  // returns false and leaves `local` untouched. With a scale of 2 and an origin at 100, screen x
  // 140 gives 20.
  const float det = w.m[0] * w.m[5] - w.m[1] * w.m[4];
  if (std::fabs(det) < 1e-12f) return false;
  const float dx = screen.x - w.m[12], dy = screen.y - w.m[13];
  local = {(w.m[5] * dx - w.m[4] * dy) / det, (-w.m[1] * dx + w.m[0] * dy) / det};
  return true;
}

void RectTransform::CollectInto(UINodeParts& parts) {
  if (!parts.Rect) parts.Rect = this;
}
