// What the UI system keeps of each node between frames, so a frame redoes only what changed: the
// node's parts (its UI components, gathered once until a component comes, goes or is switched),
// its placement and the context it hands its children (world matrix, rectangle, alpha, gates,
// clip, the press handlers above it), its share of the draw list, and the dirty flags that say
// what must be done again. Held by every RectTransform; only the UI system and the layout code
// read or write it (platform/ui/system.h describes the frame).
#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/ui/draw.h"

class BlurEffect;
class Button;
class Canvas;
class CanvasGroup;
class CanvasScaler;
class ContentSizeFitter;
class GameObject;
class Graphic;
class GraphicRaycaster;
class HorizontalLayoutGroup;
class InputField;
class RectTransform;
class ScrollRect;
class Text;
class WorldLabel;

/// The UI components of one node, the first of each kind, gathered with one cast per component.
/// Disabled behaviours are left out, except the raycaster: a disabled one blocks pointer events.
struct UINodeParts {
  RectTransform* Rect = nullptr;
  Canvas* CanvasRoot = nullptr;
  CanvasScaler* Scaler = nullptr;
  CanvasGroup* Group = nullptr;
  GraphicRaycaster* Raycaster = nullptr;
  Graphic* Visual = nullptr;
  Text* Words = nullptr;  // Visual, when it is a text
  Button* PressTarget = nullptr;
  InputField* Field = nullptr;
  ScrollRect* Scroll = nullptr;
  BlurEffect* Blur = nullptr;
  HorizontalLayoutGroup* Layout = nullptr;
  ContentSizeFitter* Fitter = nullptr;
  WorldLabel* Label = nullptr;

  static UINodeParts Of(const GameObject& object);
};

/// What a node hands down to its children, and what its own raycast and drawing use.
struct UINodeContext {
  Matrix4 World;          // node space to screen pixels
  float CanvasScale = 1;  // screen pixels per canvas unit of the node's canvas
  float Alpha = 1;
  bool Interactable = true, Blocks = true, RaycasterOn = false;
  bool Clipped = false;
  UIRect Clip;  // screen pixels
  // The nearest press handlers at or above the node (a deeper one takes over).
  Button* PressButton = nullptr;
  InputField* PressField = nullptr;
  ScrollRect* Scroll = nullptr;

  bool operator==(const UINodeContext&) const = default;
};

/// What a node adds to the lists the UI system keeps (any change rebuilds them).
enum EUINodeRole : std::uint8_t {
  ROLE_DRAWN = 1,    // a graphic or blur under a visible alpha
  ROLE_TARGET = 2,   // takes the pointer
  ROLE_BUTTON = 4,   // carries a button
  ROLE_FIELD = 8,    // carries a text field
  ROLE_SCROLL = 16,  // carries a scroll view
  ROLE_LABEL = 32,   // a world label (placed again every frame)
  ROLE_LAYOUT = 64,  // a layout group or a size fitter (their settings are checked every frame)
};

/// Keeps `now` in `kept` and says whether it differed: how a widget tells the UI system that
/// fields set directly changed since it last asked.
template <class T>
bool KeepChanged(T& kept, const T& now) {
  if (kept == now) return false;
  kept = now;
  return true;
}

struct UINodeCache {
  UINodeParts Parts;
  bool PartsStale = true;

  // Dirty flags. TreeDirty: the node and its subtree are placed again in the next pass.
  // ChildDirty: a node below is dirty (the pass goes down to it). ListsStale: what the tree
  // contributes changed, so the UI system's lists are gathered again; Freed: because a node or
  // component below is gone (the lists may name it: nothing reads them before they are gathered).
  // Marks go up the parents until one already carries them; a node's flags are cleared when the
  // pass has been there.
  bool TreeDirty = true, ChildDirty = false, ListsStale = true, Freed = false;

  // Placement as of the last pass that placed the node.
  bool Placed = false;
  bool Hidden = false;         // a world label behind the camera: it and its subtree are left out
  bool ClipsChildren = false;  // a scroll view clipping its content
  UIRect Rect;                 // node space, canvas units
  UINodeContext Own;          // the node's own context (its children's adds its scroll view's clip)
  std::uint32_t Version = 0;  // changes whenever Rect or Own does
  std::uint8_t Roles = 0;     // EUINodeRole bits

  // The node's share of the draw list and what it was made from.
  UIDrawBlock Block;
  std::uint32_t BlockVersion = 0, BlockAtlas = 0;
  bool BlockMade = false;
  std::uint32_t ListVertex = 0;  // where its quads start in the draw list
  Color BlockTint;
  float BlockBlur = 0;
};
