// UISystem: the interface toolkit's frame work for one scene. Owned by the application, constructed
// after the Scene and destroyed before it; it registers itself as the scene's service, so
// behaviours reach it with scene().TryService<UISystem>() or RequireService<UISystem>() (no
// global). Two stages:
//   InputStage()  (EFrameStage::INPUT, after the input source filled Input): routes the pointer to
//                 the topmost widget under it, as laid out for the frame on screen, and feeds the
//                 focused text field;
//   RenderStage() (EFrameStage::RENDER, before the renderer): brings the layout and DrawList() up
//                 to date for the screen size.
// One pass a frame, and only over what changed: every node keeps its parts, placement and quads
// (platform/ui/node_cache.h) until a mark says otherwise. RectTransform, CanvasGroup and the
// transform mark what their setters change; structure changes (activation, parents, components)
// mark through the transform's watcher; graphics, layout groups and fitters are asked each frame
// whether their fields changed, but only while they are shown. The lists of what is drawn, what
// takes the pointer, the buttons, fields, scroll views and world labels are gathered again only
// when what the tree contributes changes. The input stage lays out only when a node or component
// went since the last pass (the lists may still name it): a tap otherwise reaches exactly what the
// frame on screen shows.
// Budget: a frame in which nothing moves costs a few checks per canvas, button and shown graphic;
// once the glyphs it shows are cached, a frame allocates nothing (every list keeps its capacity).
//
// Pointer rules: the topmost raycast target under the pointer (a Graphic with RaycastTarget, or a
// Button, InputField or ScrollRect's own rectangle) takes the event, unless a canvas group above it
// does not block raycasts or the nearest GraphicRaycaster above it is disabled (no raycaster at
// all: no events); then the pointer passes to what lies beneath. The event goes to the nearest
// Button or InputField at or above that target, and drags to the nearest ScrollRect; it is dropped
// when that widget, or a canvas group above it, is not interactable. A click fires on pointer up
// over the button it went down on (on pointer down for a button that acts on contact); moving past
// DragThreshold inside a scroll view scrolls instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/atlas.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/draw.h"
#include "platform/ui/mesh.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"

class Button;
class Camera;
class Canvas;
class InputField;
class ScrollRect;

class UISystem {
 public:
  UISystem(Scene& scene, Input& input);
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct a UISystem for the scene with its Input (app/game_world.cpp does)";

  FrameStage& InputStage() { return inputStage; }
  FrameStage& RenderStage() { return renderStage; }

  /// This frame's interface, for the renderer (valid until the next RenderStage run).
  const UIDrawList& DrawList() const { return drawList; }

  /// Brings the layout of every active canvas up to date for the current screen size (the
  /// queries below do this first; the render stage does it with the draw list).
  void Layout();
  /// What a press at `screen` (pixels, origin bottom left) would reach: true and the widget's
  /// object in `hit` when an interactable Button, InputField or ScrollRect gets it; false with
  /// `hit` set to the object that took the pointer (or nullptr when nothing did).
  bool HitTest(Vector2 screen, GameObject** hit);
  /// The topmost raycast target under `screen`, whatever it routes to; nullptr if none.
  GameObject* RaycastTop(Vector2 screen);

  /// An active, enabled button whose object is named `objectName`; one that can receive the
  /// pointer is preferred. Nullptr if none.
  Button* FindButton(std::string_view objectName);
  /// True when a tap could reach `button`: active, enabled, interactable, every canvas group above
  /// it interactable and blocking raycasts, its nearest raycaster enabled, and a tap at the centre
  /// of its screen rectangle routed to it (nothing covers it there, such as a popup's backdrop).
  bool CanReceivePointer(const Button& button) { return TapReach(button) == ETapReach::REACHED; }
  /// How a tap at the centre of `button`'s screen rectangle fares; for COVERED, `covering` gets the
  /// object that takes the tap there instead (nullptr: nothing takes it).
  enum class ETapReach { REACHED, NOT_SHOWN, NOT_INTERACTABLE, COVERED };
  ETapReach TapReach(const Button& button, GameObject** covering = nullptr);
  /// The centre of the button's screen rectangle as of the last layout (pixels, origin bottom
  /// left); false when the button was not laid out in an active canvas.
  bool ScreenCentre(const Button& button, Vector2& centre);

  /// The screen the UI lays out for (pixels): Input's screen size.
  Vector2 ScreenSize() const { return registry.ScreenSize(); }
  /// The canvases that are up; registered on the scene as its CanvasRegistry service.
  const CanvasRegistry& Canvases() const { return registry; }

  InputField* FocusedField() const { return focused.Get(); }
  /// Focuses `field` (nullptr: none); one field has the focus at a time.
  void Focus(InputField* field);

  /// The atlas every glyph and library sprite is packed into, and the shared code-made sprites.
  UIAtlas& Atlas() { return atlas; }
  SpriteLibrary& Sprites() { return sprites; }

  /// Screen pixels a held pointer must move inside a scroll view before it scrolls.
  float DragThreshold = 16;

  struct FrameStats {
    int Canvases = 0, Nodes = 0, Graphics = 0, RaycastTargets = 0;
    std::size_t Quads = 0, Commands = 0;
    int Placed = 0;  // nodes placed in the frame's passes
    int Remade = 0;  // draw blocks made again in the last render stage
  };
  /// Counts of the tree as last laid out (the render stage's include the draw list).
  const FrameStats& Stats() const { return stats; }

 private:
  struct StageProxy : FrameStage {
    UISystem* Owner = nullptr;
    bool Render = false;
    void RunStage(Scene& scene, float deltaTime) override;
  };
  using Context = UINodeContext;
  struct ButtonEntry {
    Button* Widget;
    bool Reachable;  // by its flags, groups and raycaster (what may cover it is not checked)
    Vector2 Centre;  // of its screen rectangle
  };
  ButtonEntry EntryOf(RectTransform& node) const;
  /// Whether a tap at the entry's centre is routed to its button.
  bool TapReaches(const ButtonEntry& entry) const;
  /// Whether the press handler nearest `target` takes the pointer (it and its groups allow it),
  /// and the same for its scroll view.
  static bool PressOk(const Context& target);
  static bool ScrollOk(const Context& target);

  void RunInput();
  void RunRender();
  /// Brings every cache up to date: the canvases for the screen, every marked node, the lists.
  void Refresh();
  /// Places `node` (a canvas root when `root`) under its parent's placement when it or an
  /// ancestor changed (`forced`), then goes down to the children that need it.
  void Visit(RectTransform& node, const UIRect& parentRect, const Context& parent, bool forced,
             bool root);
  void VisitChildren(RectTransform& node, bool forced);
  /// The context `node`'s children get (its scroll view's clip added).
  static Context ChildContext(const RectTransform& node);
  bool PlaceWorldLabel(WorldLabel& label, RectTransform& node, const UIRect& parentRect,
                       const Matrix4& parentWorld);
  /// The lists, gathered from the caches in draw order.
  void GatherLists();
  void Gather(RectTransform& node);
  /// What changes every frame without a mark: world labels follow the camera, fields blink,
  /// buttons fade their tint, layout settings and scroll clips may have been set.
  void Tick(float dt);
  /// Makes the blocks of the drawn nodes whose look changed and lays them into the draw list.
  void UpdateDrawList();
  void MakeBlock(RectTransform& node, Color tint, float blur);
  bool AnyMarked() const;
  bool AnyFreed() const;
  Camera* MainCamera();
  RectTransform* Hit(Vector2 screen) const;
  static bool ToLocal(const Matrix4& world, Vector2 screen, Vector2& local);
  static UIRect ScreenBox(const Matrix4& world, const UIRect& rect);
  /// The whole screen in the space of a node placed by `world` (`fallback` when it is scaled to
  /// nothing): the rectangle of a node that CoversWholeScreen.
  UIRect WholeScreenIn(const Matrix4& world, const UIRect& fallback) const;

  Scene* scene;
  Input* input;
  StageProxy inputStage, renderStage;
  UIAtlas atlas;
  SpriteLibrary sprites;
  UIDrawList drawList;
  UIMeshBuilder builder;
  CanvasRegistry registry;
  std::vector<Canvas*> sortedScratch;
  std::vector<RectTransform*> roots, rootsScratch;  // the canvases laid out, in sort order
  // Gathered from the caches (draw order: later on top).
  std::vector<RectTransform*> drawn, targets, buttons, labels, layoutNodes;
  std::vector<InputField*> fields;
  std::vector<ScrollRect*> scrolls;
  std::vector<UIDrawBlock::Run> shapeScratch;  // a block's runs before it is made again
  bool listsStale = true, laidOut = false, drawListStale = true;
  std::uint32_t atlasGeneration = 1;
  std::uint64_t registryVersion = 0;
  Handle<Camera> camera;
  bool cameraSearched = false;
  std::uint32_t passId = 0;
  FrameStats stats;
  int screenWidth = 0, screenHeight = 0;

  // Pointer state across frames.
  bool tracking = false, dragging = false;
  Vector2 downPosition;
  Handle<Button> pressedButton;
  Handle<InputField> pressedField;
  Handle<ScrollRect> dragScroll;
  Handle<InputField> focused;
};
