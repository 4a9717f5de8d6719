// The interface toolkit: rectangle math (anchors, pivots, stretch, scale, rotation), the canvas
// scaler on three phone aspects, hit-testing through canvas groups, raycasters and sort orders,
// pointer routing (tap, tap-away, drag in a scroll view), text measurement, layout groups, the
// draw list (transparency, merging, clipping, blur), world labels and text fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

/// A scene with an input and a UI system on a 1080 x 1920 screen; frames step both UI stages.
struct UIWorld {
  // Sets the screen size before a test builds its canvases, so they are measured against 1080 x
  // 1920 from the start. The input and render stages are both registered, so one RunFrame routes
  // the pointer and also refreshes the draw list.
  UIWorld() {
    input.SetScreenSize(1080, 1920);
    scene.AddStage(EFrameStage::INPUT, ui.InputStage());
    scene.AddStage(EFrameStage::RENDER, ui.RenderStage());
  }

  /// A canvas without a scaler: one canvas unit is one screen pixel.
  RectTransform& PixelCanvas(int sortOrder = 0) {
    // With no parent the canvas is a root of its own. The sort order becomes part of the name, so
    // two canvases in one test stay apart, such as "Canvas5" and "Canvas1".
    RectTransform& root = CreateUIObject(scene, "Canvas" + std::to_string(sortOrder), nullptr);
    root.gameObject().AddComponent<GraphicRaycaster>();
    root.gameObject().AddComponent<Canvas>().SortOrder = sortOrder;
    return root;
  }

  // Leaves the anchors and pivot as CreateUIObject made them, which is centred: a position of {0,
  // 0} puts the node's middle on its parent's middle, pixel (540, 960) on a plain canvas. A test
  // that changes the anchors afterwards has to think again about size and position, because both
  // are measured from the anchors.
  RectTransform& Node(RectTransform& parent, const std::string& name, Vector2 size,
                      Vector2 position = {}) {
    RectTransform& rect = CreateUIObject(scene, name, &parent);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
  }

  Button& ButtonNode(RectTransform& parent, const std::string& name, Vector2 size,
                     Vector2 position = {}) {
    RectTransform& rect = Node(parent, name, size, position);
    rect.gameObject().AddComponent<Image>();
    return rect.gameObject().AddComponent<Button>();
  }

  /// Holds the pointer at `pixels` (down) for a frame, then releases it at `releaseAt`.
  void Tap(Vector2 pixels, Vector2 releaseAt) {
    // Press and release get a frame each, in the order BeginFrame, SetPointer, RunFrame. The input
    // stage thus sees the pointer down in one frame and up in the next, and the first frame
    // redraws the screen before the release is routed.
    input.BeginFrame();
    input.SetPointer(true, pixels);
    scene.RunFrame(1.0f / 60);
    input.BeginFrame();
    input.SetPointer(false, releaseAt);
    scene.RunFrame(1.0f / 60);
  }

  // The UI system is constructed from the other two, so it has to be declared after them: members
  // are built in this order and destroyed in the reverse one.
  Scene scene;
  Input input;
  UISystem ui{scene, input};
};

// TEST_F builds a new object for every test, so no canvas or pointer state carries over. UIWorld
// stays independent of the test framework's base class so that a test body can also make several
// worlds as plain locals.
class UITest : public ::testing::Test, public UIWorld {};

// Fits upright rectangles only, since it derives the other two corners by mixing the coordinates
// of the two it is given. The label goes into every message, which tells the cases of a table
// apart.
void ExpectCorners(RectTransform& rect, Vector2 bottomLeft, Vector2 topRight,
                   const std::string& label) {
  Vector3 c[4];
  // The order is bottom-left, top-left, top-right, bottom-right, as seen in the rectangle's own
  // space.
  rect.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, bottomLeft.x, 1e-3) << label;
  EXPECT_NEAR(c[0].y, bottomLeft.y, 1e-3) << label;
  EXPECT_NEAR(c[2].x, topRight.x, 1e-3) << label;
  EXPECT_NEAR(c[2].y, topRight.y, 1e-3) << label;
  // The other two corners follow: top-left and bottom-right, in that order.
  EXPECT_NEAR(c[1].x, bottomLeft.x, 1e-3) << label;
  EXPECT_NEAR(c[1].y, topRight.y, 1e-3) << label;
  EXPECT_NEAR(c[3].x, topRight.x, 1e-3) << label;
  EXPECT_NEAR(c[3].y, bottomLeft.y, 1e-3) << label;
}

// --- Rectangle math -----------------------------------------------------------------------------

TEST_F(UITest, AnchorsAndPivotsPlaceTheRectangle) {
  // The size is the span between the anchors times the parent's size, plus sizeDelta. The pivot
  // lands on the anchor point, or on the matching fraction of the anchor span, plus the position.
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Vector2 bottomLeft, topRight;  // screen pixels
  };
  // Worked for "stretched across, top pivot": the width is 1080 - 100 = 980 and the height 0 + 80.
  // The pivot, the top-left corner, lies at (0 + 50, 960 + 0), so the rectangle runs from x 50 to
  // 1030 and from y 880 to 960. For "stretched with margins" the size is 1040 x 1860 about the
  // centre, which leaves 20 at the sides and 30 above and below.
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {490, 935},
       {590, 985}},
      {"centred, pivot at its corner",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {100, 50},
       {540, 960},
       {640, 1010}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -20},
       {100, 50},
       {970, 1850},
       {1070, 1900}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -60},
       {20, 30},
       {1060, 1890}},
      {"stretched across, top pivot",
       {0, 0.5f},
       {1, 0.5f},
       {0, 1},
       {50, 0},
       {-100, 80},
       {50, 880},
       {1030, 960}},
  };
  RectTransform& canvas = PixelCanvas();
  for (const Case& c : cases) {
    // The rectangles of all cases pile up under one canvas. That does no harm, as siblings only
    // affect each other's place under a layout group.
    RectTransform& rect = CreateUIObject(scene, c.name, &canvas);
    rect.SetAnchors(c.anchorMin, c.anchorMax);
    rect.SetPivot(c.pivot);
    rect.SetSizeDelta(c.sizeDelta);
    rect.SetAnchoredPosition(c.position);
    // Neither Layout nor RunFrame comes between the setters and this check: the corners have to be
    // right as soon as they are read.
    ExpectCorners(rect, c.bottomLeft, c.topRight, c.name);
    EXPECT_NEAR(rect.Size().x, c.topRight.x - c.bottomLeft.x, 1e-3) << c.name;
  }
}

TEST_F(UITest, ChildrenFollowTheirParentsRectangleScaleAndRotation) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& panel = CreateUIObject(scene, "Panel", &canvas);
  // The panel covers x 100 to 980 and y 200 to 1720. The badge's pivot is its top-right corner, so
  // that corner sits at (980 - 10, 1720 - 10) = (970, 1710).
  panel.Stretch(100, 200, 100, 200);  // 880 x 1520, centred
  RectTransform& badge = Node(panel, "Badge", {80, 40}, {-10, -10});
  badge.SetAnchors({1, 1}, {1, 1});
  badge.SetPivot({1, 1});
  // Given again once the anchors and pivot are final, so the expected corners do not depend on
  // what those two setters do to a position set earlier.
  badge.SetAnchoredPosition({-10, -10});
  ExpectCorners(badge, {890, 1670}, {970, 1710}, "top-right badge in a stretched panel");

  // Scale about the pivot, rotation about the pivot (a quarter turn anticlockwise).
  RectTransform& scaled = Node(canvas, "Scaled", {100, 50});
  // The pivot is the centre, so doubling 100 x 50 grows it evenly to 200 x 100 around (540, 960).
  scaled.transform().SetLocalScale({2, 2, 1});
  ExpectCorners(scaled, {440, 910}, {640, 1010}, "doubled");
  RectTransform& turned = Node(canvas, "Turned", {100, 50});
  // ExpectCorners cannot judge this one. Corner 0 remains the rectangle's own bottom-left, which
  // after the quarter turn is the lower right of the shape on screen.
  turned.transform().SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Forward()));
  Vector3 c[4];
  turned.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 565, 1e-3);  // (-50, -25) turned to (25, -50)
  EXPECT_NEAR(c[0].y, 910, 1e-3);

  // The parent growing (a resized screen) carries anchored children along.
  input.SetScreenSize(1080, 2340);
  // A new screen size reaches the rectangles through a layout pass. The canvas becomes 420 taller,
  // and the badge hangs from the panel's top edge, so both its y values rise by 420 while x stays.
  ui.Layout();
  ExpectCorners(badge, {890, 2090}, {970, 2130}, "after the screen grew");
}

TEST_F(UITest, MovingTheTransformMovesTheAnchoredPosition) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& rect = Node(canvas, "Mover", {100, 100}, {10, 10});
  // With both anchors on the canvas's bottom-left corner, which is the screen's origin, the
  // anchored position and the pivot's screen pixel are the same numbers. That is why the checks
  // below can expect 300 and 400 unchanged.
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetAnchoredPosition({10, 10});
  rect.transform().SetPosition({300, 400, 0});  // screen pixels: what a world-position tween does
  EXPECT_NEAR(rect.AnchoredPosition().x, 300, 1e-3);
  EXPECT_NEAR(rect.AnchoredPosition().y, 400, 1e-3);
  // If the transform's move had not been carried into the anchored position, this pass would put
  // the node back at (10, 10).
  ui.Layout();  // a placement keeps the moved position
  EXPECT_NEAR(rect.transform().Position().x, 300, 1e-3);
  EXPECT_NEAR(rect.AnchoredPosition().y, 400, 1e-3);

  // SetSize names the size wanted as a result, where SetSizeDelta names the difference from the
  // anchor span.
  rect.SetSize({40, 30});
  EXPECT_NEAR(rect.Size().x, 40, 1e-4);
  EXPECT_NEAR(rect.Size().y, 30, 1e-4);
}

// --- Scaler -------------------------------------------------------------------------------------

TEST_F(UITest, ScalerFitsTheReferenceLayoutToEachAspect) {
  struct Case {
    int width, height;
    float match;
    double scale;  // expected screen pixels per canvas unit
  };
  // Independent of the log-space blend: w^(1-m) * h^m relative to the reference.
  const auto expected = [](double w, double h, double m) {
    // The match value is an exponent shared between the two axes: at 0 the width alone decides, at
    // 1 the height alone. For 1080 x 1440 at 0.4 this is 1^0.6 * 0.75^0.4, about 0.891.
    return std::pow(w / 1080, 1 - m) * std::pow(h / 1920, m);
  };
  // Scale and canvas size move against each other. The 540 x 960 screen at scale 0.5 still has a
  // 1080 x 1920 canvas, while 1440 x 3120 matched on height has scale 1.625 and a canvas about 886
  // units wide and 1920 high.
  const Case cases[] = {
      {1080, 1440, 0, expected(1080, 1440, 0)},
      {1080, 1440, 0.4f, expected(1080, 1440, 0.4)},
      {1080, 1920, 0, 1.0},
      {1080, 1920, 0.4f, 1.0},
      {1080, 2340, 0, expected(1080, 2340, 0)},
      {1080, 2340, 0.4f, expected(1080, 2340, 0.4)},
      {540, 960, 0, 0.5},
      {1440, 3120, 1, 3120.0 / 1920},
  };
  // Pins the helper to a number of its own, so that a slip in the formula cannot pass as the
  // expected value. At this scale the canvas is about 1212 x 1616 units.
  EXPECT_NEAR(expected(1080, 1440, 0.4), 0.8913, 1e-4);  // the 3:4 tablet shows more canvas
  Canvas& canvas = Canvas::Create(scene, "Scaled canvas", 0, 0);
  auto* scaler = canvas.GetComponent<CanvasScaler>();
  RectTransform& corner = CreateUIObject(scene, "Corner", canvas.GetComponent<RectTransform>());
  corner.SetAnchors({1, 1}, {1, 1});
  corner.SetPivot({1, 1});
  corner.SetSizeDelta({100, 100});
  // One canvas goes through all the cases, so a scale kept from the case before would show up as a
  // failure here.
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " match " +
                              std::to_string(c.match);
    // The match is a plain field with no setter to announce the change; the layout pass has to
    // pick it up together with the new screen size.
    scaler->MatchWidthOrHeight = c.match;
    input.SetScreenSize(c.width, c.height);
    ui.Layout();
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4) << label;
    EXPECT_NEAR(canvas.Size().x, c.width / c.scale, 1e-2) << label;
    EXPECT_NEAR(canvas.Size().y, c.height / c.scale, 1e-2) << label;
    // A node anchored to the top-right corner sits in the screen's corner at every aspect.
    Vector3 w[4];
    corner.GetWorldCorners(w);
    EXPECT_NEAR(w[2].x, c.width, 1e-2) << label;
    EXPECT_NEAR(w[2].y, c.height, 1e-2) << label;
    // The node is 100 units wide in each case, so its width in pixels follows the scale: 50 pixels
    // at 0.5 and 162.5 at 1.625.
    EXPECT_NEAR(w[2].x - w[0].x, 100 * c.scale, 1e-2) << label;
  }
}

TEST_F(UITest, AScaledCanvasKeepsToTheSafeAreaAndABackdropStillCoversTheWholeScreen) {
  // A phone of 1170 x 2532 pixels with a notch (141 at the top) and a home indicator (102 below).
  input.SetScreenSize(1170, 2532);
  // The second inset is the bottom one and the fourth the top one. What is left for the canvas is
  // 2532 - 102 - 141 = 2289 pixels of height, with the width untouched.
  input.SetSafeArea({0, 102, 0, 141});
  Canvas& canvas = Canvas::Create(scene, "Safe canvas", 0, 0);
  RectTransform& root = *canvas.GetComponent<RectTransform>();
  RectTransform& gear = Node(root, "Gear", {116, 116});
  gear.SetAnchors({1, 1}, {1, 1});
  gear.SetPivot({1, 1});
  gear.gameObject().AddComponent<Image>();
  RectTransform& backdrop = Node(root, "Backdrop", {});
  backdrop.Stretch();
  backdrop.SetCoversWholeScreen(true);
  backdrop.gameObject().AddComponent<Image>(nullptr, Color(0, 0, 0, 0.75f));
  // Without the whole-screen flag these anchors would shrink the backdrop to the middle three
  // fifths of the safe area, so the quad measured below shows that the flag wins over them.
  backdrop.SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});  // whatever its anchors say
  // A whole frame and not just a layout pass, because the draw list is read further down.
  scene.RunFrame(1.0f / 60);

  EXPECT_NEAR(canvas.ScaleFactor(), 1170.0f / 1080, 1e-4) << "scaled for the safe area's width";
  // 2289 pixels divided by a scale of 1.0833 make a canvas about 2113 units high.
  EXPECT_NEAR(canvas.Size().y, (2532 - 141 - 102) / canvas.ScaleFactor(), 1e-2);
  const UIRect shown = gear.ScreenRect();
  EXPECT_NEAR(shown.Y + shown.Height, 2532 - 141, 0.5) << "the corner button sits below the notch";
  EXPECT_NEAR(shown.X + shown.Width, 1170, 0.5);
  // The backdrop's quad spans the screen, notch and home indicator included.
  const UIDrawList& list = ui.DrawList();
  ASSERT_FALSE(list.Vertices.empty());
  // The bounds start out inside out, so the first vertex replaces all four of them.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // The backdrop is the last child and its image has no sprite, so its single quad forms the last
  // four vertices of the list. The check above that the list is not empty keeps the unsigned
  // subtraction from wrapping around.
  for (std::size_t i = list.Vertices.size() - 4; i < list.Vertices.size(); ++i) {
    x0 = std::min(x0, list.Vertices[i].Position.x), x1 = std::max(x1, list.Vertices[i].Position.x);
    y0 = std::min(y0, list.Vertices[i].Position.y), y1 = std::max(y1, list.Vertices[i].Position.y);
  }
  EXPECT_NEAR(x0, 0, 0.5);
  EXPECT_NEAR(y0, 0, 0.5);
  EXPECT_NEAR(x1, 1170, 0.5);
  EXPECT_NEAR(y1, 2532, 0.5);

  // Insets past reason (half the screen) are a bad report: the whole screen is used.
  input.SetSafeArea({0, 0, 0, 1300});
  ui.Layout();
  EXPECT_NEAR(gear.ScreenRect().Y + gear.ScreenRect().Height, 2532, 0.5);
  // A canvas that does not keep to the safe area ignores it.
  input.SetSafeArea({0, 102, 0, 141});
  // The notch is put back first, so only this switch can account for the button reaching the top
  // of the screen.
  canvas.GetComponent<CanvasScaler>()->KeepInSafeArea = false;
  ui.Layout();
  EXPECT_NEAR(gear.ScreenRect().Y + gear.ScreenRect().Height, 2532, 0.5);
}

// --- Hit-testing --------------------------------------------------------------------------------

/// Two screen panels, each with its own group and raycaster; the upper one's button covers the
/// lower one's.
struct TwoScreens : UIWorld {
  // Both buttons are centred. The lower one covers x 340 to 740 and y 860 to 1060, the upper one x
  // 440 to 640 and y 910 to 1010. The pixel (540, 960) is therefore inside both, and (690, 960) is
  // inside the lower one alone.
  TwoScreens() {
    RectTransform& canvas = PixelCanvas();
    lowerPanel = &Panel(canvas, "LowerPanel");
    upperPanel = &Panel(canvas, "UpperPanel");
    lower = &ButtonNode(*lowerPanel, "Lower", {400, 200});
    upper = &ButtonNode(*upperPanel, "Upper", {200, 100});
  }
  RectTransform& Panel(RectTransform& canvas, const std::string& name) {
    // The panel is stretched over the whole canvas but carries no graphic, so its empty area takes
    // no pointer. Its group and raycaster govern the widgets placed beneath it.
    RectTransform& panel = CreateUIObject(scene, name, &canvas);
    panel.Stretch();
    panel.gameObject().AddComponent<CanvasGroup>();
    panel.gameObject().AddComponent<GraphicRaycaster>();
    return panel;
  }
  // Relies on Panel having given the upper panel a group; there is no null check.
  CanvasGroup& UpperGroup() { return *upperPanel->GetComponent<CanvasGroup>(); }

  // Plain pointers to objects in this world's scene, good only as long as the world lives.
  RectTransform* lowerPanel = nullptr;
  RectTransform* upperPanel = nullptr;
  Button* lower = nullptr;
  Button* upper = nullptr;
};

TEST(UIHitTest, ThePointerReachesTheTopmostInteractableWidget) {
  struct Case {
    const char* name;
    std::function<void(TwoScreens&)> setUp;
    // HitTest answers two questions at once. It returns true only when a widget can take the
    // press, but it names the object that caught the pointer either way. A button that is not
    // interactable gives false together with its own name, and the button below it gets nothing.
    const char* reached;  // object that receives the press, or nullptr
    const char* blocker;  // with reached null: the object that took the pointer, or nullptr
  };
  const Case cases[] = {
      {"both open", [](TwoScreens&) {}, "Upper", nullptr},
      {"upper group not interactable", [](TwoScreens& f) { f.UpperGroup().SetInteractable(false); },
       nullptr, "Upper"},
      {"upper group passes raycasts",
       [](TwoScreens& f) { f.UpperGroup().SetBlocksRaycasts(false); }, "Lower", nullptr},
      {"upper raycaster disabled",
       [](TwoScreens& f) { f.upperPanel->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
       "Lower", nullptr},
      {"upper button not interactable", [](TwoScreens& f) { f.upper->Interactable = false; },
       nullptr, "Upper"},
      {"upper panel hidden", [](TwoScreens& f) { f.upperPanel->gameObject().SetActive(false); },
       "Lower", nullptr},
      {"a label over the button does not block",
       [](TwoScreens& f) {
         // The label comes after the button and is larger, so it lies on top and covers it fully.
         // Text lets the pointer through all the same.
         RectTransform& label = f.Node(*f.upperPanel, "Label", {300, 300});
         label.gameObject().AddComponent<Text>("Play");
       },
       "Upper", nullptr},
      {"an image over the button blocks",
       [](TwoScreens& f) {
         // The cover has no button, so it catches the pointer and has nothing to pass the press
         // to: the result is false with "Cover" as the object.
         f.Node(*f.upperPanel, "Cover", {300, 300}).gameObject().AddComponent<Image>();
       },
       nullptr, "Cover"},
      {"both raycasters off",
       [](TwoScreens& f) {
         // The canvas itself still has an enabled raycaster from PixelCanvas. It does not stand in
         // for those of the panels, so nothing is hit at all.
         f.upperPanel->GetComponent<GraphicRaycaster>()->SetEnabled(false);
         f.lowerPanel->GetComponent<GraphicRaycaster>()->SetEnabled(false);
       },
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Each change is made to a fresh world, so the order of the cases does not matter.
    TwoScreens fixture;
    c.setUp(fixture);
    GameObject* hit = nullptr;
    // No frame has run in this world yet: HitTest can be asked about a scene that was only just
    // built.
    const bool reached = fixture.ui.HitTest({540, 960}, &hit);
    const char* expected = c.reached ? c.reached : c.blocker;
    EXPECT_EQ(reached, c.reached != nullptr) << c.name;
    EXPECT_EQ(hit ? hit->Name() : std::string("(nothing)"), expected ? expected : "(nothing)")
        << c.name;
  }
  // Outside the upper button but inside the lower one.
  TwoScreens world;
  GameObject* hit = nullptr;
  EXPECT_TRUE(world.ui.HitTest({540 + 150, 960}, &hit));
  EXPECT_EQ(hit->Name(), "Lower");
  // The object still points to "Lower" from the call before, so this also shows that a miss sets
  // it back to null instead of leaving the old answer.
  EXPECT_FALSE(world.ui.HitTest({10, 10}, &hit));
  EXPECT_EQ(hit, nullptr);
}

TEST_F(UITest, HigherSortOrderCanvasesAreOnTop) {
  // Made first, so by order of creation alone it would lie underneath. Only its sort order of 5
  // against 1 puts it in front.
  RectTransform& front = PixelCanvas(5);
  RectTransform& back = PixelCanvas(1);  // made later, drawn earlier
  ButtonNode(front, "Front", {100, 100});
  ButtonNode(back, "Back", {100, 100});
  GameObject* hit = nullptr;
  ASSERT_TRUE(ui.HitTest({540, 960}, &hit));
  EXPECT_EQ(hit->Name(), "Front");
  // 0 is below the other canvas's 1, so the order flips. The next hit test has to notice this
  // although the field is written directly and no frame runs in between.
  front.GetComponent<Canvas>()->SortOrder = 0;
  ASSERT_TRUE(ui.HitTest({540, 960}, &hit));
  EXPECT_EQ(hit->Name(), "Back");
}

TEST_F(UITest, RotatedAndScaledWidgetsAreHitWhereTheyAreDrawn) {
  RectTransform& canvas = PixelCanvas();
  Button& bar = ButtonNode(canvas, "Bar", {400, 40});
  // After the turn the bar covers x 520 to 560 and y 760 to 1160. The first point below is inside
  // that area but outside the unturned bar, and the second is the other way round, so testing
  // against the unrotated rectangle would fail both checks.
  bar.transform().SetLocalRotation(
      Quaternion::AngleAxis(90, Vector3::Forward()));  // now 40 wide, 400 tall
  GameObject* hit = nullptr;
  EXPECT_TRUE(ui.HitTest({540, 960 + 150}, &hit));
  EXPECT_FALSE(ui.HitTest({540 + 150, 960}, &hit));
}

// --- Pointer routing ----------------------------------------------------------------------------

TEST_F(UITest, AClickFiresOnReleaseOverTheButtonItWentDownOn) {
  RectTransform& canvas = PixelCanvas();
  Button& play = ButtonNode(canvas, "Play", {300, 120});
  // Centred at y 560 and spanning 500 to 620, it does not overlap the first button. A release at
  // (540, 560) is clearly over this one.
  Button& other = ButtonNode(canvas, "Other", {300, 120}, {0, -400});
  int clicks = 0, otherClicks = 0;
  play.AddListener([&] { ++clicks; });
  other.AddListener([&] { ++otherClicks; });

  Tap({540, 960}, {540, 960});
  EXPECT_EQ(clicks, 1);
  Tap({540, 960}, {540, 560});  // released over another button: neither fires
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 0);
  play.Interactable = false;
  Tap({540, 960}, {540, 960});
  EXPECT_EQ(clicks, 1);
  // A click made from code obeys the same switch as a tap. The return value tells whether it
  // fired, and a refused click does not reach the listeners.
  EXPECT_FALSE(play.Click());
  play.Interactable = true;
  EXPECT_TRUE(play.Click());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, AButtonThatActsOnContactClicksWhenThePointerComesDown) {
  RectTransform& canvas = PixelCanvas();
  Button& kick = ButtonNode(canvas, "Kick", {600, 600});
  // Moves the click from the release to the press. The release must then not count a second time,
  // which the held frames and the lift below check.
  kick.ClickOnPress = true;
  int clicks = 0;
  kick.AddListener([&] { ++clicks; });

  input.BeginFrame();
  input.SetPointer(true, {540, 960});
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 1) << "on the frame the finger lands";
  // The pointer also moves to (600, 900), which is still inside the button's area of x 240 to 840
  // and y 660 to 1260. Neither the movement nor the thirty further frames may repeat the click.
  for (int frame = 0; frame < 30; ++frame) {  // held, then lifted elsewhere on the button
    input.BeginFrame();
    input.SetPointer(true, {600, 900});
    scene.RunFrame(1.0f / 60);
  }
  input.BeginFrame();
  input.SetPointer(false, {600, 900});
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 1) << "holding and lifting add nothing";

  Tap({540, 960}, {540, 960});  // down and up inside one frame: one click
  EXPECT_EQ(clicks, 2);

  // Something over it takes the contact instead, once it is on screen.
  Button& cover = ButtonNode(canvas, "Cover", {200, 200});
  int covered = 0;
  cover.AddListener([&] { ++covered; });
  // A press is judged by the frame already on screen, so the cover has to be drawn once before it
  // can take the contact.
  scene.RunFrame(1.0f / 60);
  Tap({540, 960}, {540, 960});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(covered, 1);
  kick.Interactable = false;
  // This point is inside the large button but outside the cover, which spans x 440 to 640 and y
  // 860 to 1060. Only the switched-off button can be the reason for the missing click.
  Tap({300, 700}, {300, 700});
  EXPECT_EQ(clicks, 2) << "not while it is not interactable";
}

TEST_F(UITest, ADragInAScrollViewScrollsInsteadOfTapping) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& view = Node(canvas, "Carousel", {600, 200});
  view.gameObject().AddComponent<Image>();
  auto& scroll = view.gameObject().AddComponent<ScrollRect>();
  // The content is 1800 wide in a 600 wide view, which leaves 1200 to scroll. Anchored and pivoted
  // at the left edge, its x runs from 0 at the start to -1200 at the end, and the normalized
  // position is -x / 1200.
  RectTransform& content = Node(view, "Content", {1800, 200});
  content.SetAnchors({0, 0.5f}, {0, 0.5f});
  content.SetPivot({0, 0.5f});
  content.SetAnchoredPosition({0, 0});
  scroll.Content = &content;
  Button& item = ButtonNode(content, "Item", {200, 200});
  item.GetComponent<RectTransform>()->SetAnchors({0, 0.5f}, {0, 0.5f});
  // The view's left edge is at pixel 240, so the item's centre is at 240 + 150 = 390, the spot
  // where the finger goes down.
  item.GetComponent<RectTransform>()->SetAnchoredPosition({150, 0});
  int clicks = 0;
  item.AddListener([&] { ++clicks; });
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0, 1e-4);

  // Down on the item, drag 300 px to the left over ten frames, release.
  input.BeginFrame();
  input.SetPointer(true, {390, 960});
  scene.RunFrame(1.0f / 60);
  // The finger ends at x 90. From the sixth step on it is left of the view's edge at 240, and the
  // drag has to go on there, since the content is expected to have moved the full 300.
  for (int i = 1; i <= 10; ++i) {
    input.BeginFrame();
    input.SetPointer(true, {390.0f - 30 * i, 960});
    scene.RunFrame(1.0f / 60);
  }
  EXPECT_TRUE(scroll.IsDragging());
  EXPECT_FALSE(item.IsPressed()) << "a scroll cancels the press";
  EXPECT_NEAR(content.AnchoredPosition().x, -300, 1e-3) << "the content follows the finger";
  input.BeginFrame();
  input.SetPointer(false, {90, 960});
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 0);
  const float afterRelease = content.AnchoredPosition().x;
  // No pointer input arrives in these frames, so further movement can only come from the speed the
  // drag left behind.
  for (int i = 0; i < 30; ++i) scene.RunFrame(1.0f / 60);
  EXPECT_LT(content.AnchoredPosition().x, afterRelease) << "inertia carries it on";
  EXPECT_GT(scroll.HorizontalNormalizedPosition(), 0.2f);

  scroll.SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(content.AnchoredPosition().x, -1200, 1e-2);
  // Past the end, the elastic edge springs back.
  content.SetAnchoredPosition({-1500, 0});
  for (int i = 0; i < 60; ++i) scene.RunFrame(1.0f / 60);
  EXPECT_NEAR(content.AnchoredPosition().x, -1200, 1.0);
}

TEST_F(UITest, AVerticalListScrollsWithTheFingerAndRestsAtItsTop) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& view = Node(canvas, "List", {600, 800});
  view.gameObject().AddComponent<Image>();
  auto& scroll = view.gameObject().AddComponent<ScrollRect>();
  scroll.Vertical = true;
  // Rows of 100 from the top, 2000 in all: 1200 more than the viewport shows.
  RectTransform& content = Node(view, "Rows", {600, 2000});
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0.5f, 1});
  // The anchors now span the view's width, so sizeDelta's x is a difference and not a width.
  // Keeping the 600 given to Node would make the rows 1200 wide; 0 makes them exactly as wide as
  // the view.
  content.SetSizeDelta({0, 2000});
  content.SetAnchoredPosition({0, 0});
  // Vertical scrolling has the opposite sign to the horizontal case. The content's y grows from 0
  // to 2000 - 800 = 1200 as the rows move up, so a 300 pixel drag gives 300 / 1200 = 0.25.
  scroll.Content = &content;
  EXPECT_NEAR(scroll.NormalizedPosition(), 0, 1e-4) << "the top row shows first";

  // A finger drags 300 px up over ten frames: the rows follow it up.
  input.BeginFrame();
  input.SetPointer(true, {540, 800});
  scene.RunFrame(1.0f / 60);
  for (int i = 1; i <= 10; ++i) {
    input.BeginFrame();
    input.SetPointer(true, {540, 800.0f + 30 * i});
    scene.RunFrame(1.0f / 60);
  }
  EXPECT_NEAR(content.AnchoredPosition().y, 300, 1e-3);
  EXPECT_NEAR(scroll.NormalizedPosition(), 0.25f, 1e-3);
  input.BeginFrame();
  input.SetPointer(false, {540, 1100});
  scene.RunFrame(1.0f / 60);
  const float afterRelease = content.AnchoredPosition().y;
  for (int i = 0; i < 30; ++i) scene.RunFrame(1.0f / 60);
  EXPECT_GT(content.AnchoredPosition().y, afterRelease) << "inertia carries it on";

  scroll.SetNormalizedPosition(1);
  EXPECT_NEAR(content.AnchoredPosition().y, 1200, 1e-2) << "the last row at the bottom";
  // Pulled down past the top, it springs back to it.
  content.SetAnchoredPosition({0, -250});
  for (int i = 0; i < 60; ++i) scene.RunFrame(1.0f / 60);
  EXPECT_NEAR(content.AnchoredPosition().y, 0, 1.0);
}

TEST_F(UITest, ATapReachesWhatTheFrameOnScreenShows) {
  RectTransform& canvas = PixelCanvas();
  Button& play = ButtonNode(canvas, "Play", {300, 120});
  int clicks = 0;
  play.AddListener([&] { ++clicks; });
  // Created after the button, so it lies over it, and it is as large as the screen. Switched off
  // for now, it waits for the second half of the test.
  RectTransform& cover = Node(canvas, "Cover", {1080, 1920});
  cover.gameObject().AddComponent<Image>();
  cover.gameObject().SetActive(false);
  // Draws the button at its first place. Presses below are matched against this picture and not
  // against changes made since.
  scene.RunFrame(1.0f / 60);

  // Moved after the frame was drawn: the press still finds it where the screen shows it, and the
  // release where the next frame drew it.
  play.GetComponent<RectTransform>()->SetAnchoredPosition({0, -500});
  input.BeginFrame();
  input.SetPointer(true, {540, 960});
  scene.RunFrame(1.0f / 60);
  EXPECT_TRUE(play.IsPressed()) << "pressed where it was on screen";
  input.BeginFrame();
  input.SetPointer(false, {540, 460});
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 1) << "released where the last frame showed it";
  Tap({540, 960}, {540, 960});
  EXPECT_EQ(clicks, 1) << "nothing is left at the old place";

  // A cover that is not on screen yet does not take the press; drawn by the release, it takes
  // that.
  cover.gameObject().SetActive(true);
  input.BeginFrame();
  input.SetPointer(true, {540, 460});
  scene.RunFrame(1.0f / 60);
  EXPECT_TRUE(play.IsPressed());
  input.BeginFrame();
  input.SetPointer(false, {540, 460});
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 1) << "released over the cover";

  // A button that destroys itself when tapped: the lists that named it are gathered again before
  // the next tap.
  cover.gameObject().SetActive(false);
  Button& once = ButtonNode(canvas, "Once", {200, 200}, {0, 500});
  // The listener destroys the very button that is calling it, in the middle of routing a tap.
  once.AddListener([&] { scene.Destroy(once.gameObject()); });
  // Puts both changes on screen, the cover gone and the new button shown, before the first tap is
  // matched against it.
  scene.RunFrame(1.0f / 60);
  Tap({540, 1460}, {540, 1460});
  // The same spot once more: a pointer kept to the destroyed button would be used here. The tap on
  // the other button afterwards shows that routing still works.
  Tap({540, 1460}, {540, 1460});
  EXPECT_EQ(scene.Find("Once"), nullptr);
  Tap({540, 460}, {540, 460});
  EXPECT_EQ(clicks, 2);
}

// --- Text ---------------------------------------------------------------------------------------

TEST(TextTest, MeasuresWithTheGameFont) {
  ASSERT_TRUE(Font::Default()->IsValid()) << "DejaVuSans-Bold.ttf is installed by tools/setup.sh";
  Scene scene;
  // Measuring needs no canvas, no UI system and no frame; a single node with a text is enough.
  RectTransform& node = CreateUIObject(scene, "Label", nullptr);
  Text& text = node.gameObject().AddComponent<Text>("", 40);
  EXPECT_EQ(text.PreferredWidth(), 0);
  EXPECT_EQ(text.PreferredHeight(), 0);
  text.SetText("ii");
  const float narrow = text.PreferredWidth();
  text.SetText("WW");
  const float wide = text.PreferredWidth();
  text.SetText("WWWW");
  const float wider = text.PreferredWidth();
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);
  // Four letters should be twice as wide as two, but a tenth of the width is allowed for small
  // differences, so the test does not demand an exact multiple.
  EXPECT_NEAR(wider, 2 * wide, 0.1f * wide);
  // Written directly to the field, so the next measurement must not reuse a width worked out for
  // size 40.
  text.FontSize = 80;
  EXPECT_NEAR(text.PreferredWidth(), 2 * wider, 0.01f * wider) << "width scales with the size";

  // Wrapping: the same words in a narrow box take more lines; '\n' always breaks.
  text.FontSize = 40;
  text.SetText("KICK THE BALL AS FAR AS YOU CAN");
  text.WordWrap = true;
  // Wide enough for the whole sentence, which gives the height of one line. The box's width
  // matters here because wrapping is on; the later texts are measured with it off.
  node.SetSizeDelta({2000, 100});
  const float oneLine = text.PreferredHeight();
  node.SetSizeDelta({300, 100});
  const float wrapped = text.PreferredHeight();
  EXPECT_GT(wrapped, 2.5f * oneLine);
  text.WordWrap = false;
  text.SetText("TOP\nDISTANCE");
  // Two lines are expected. The bound is 1.8 and not 2, so the test does not fix the exact line
  // spacing.
  EXPECT_GT(text.PreferredHeight(), 1.8f * oneLine);
  text.SetText("DISTANCE");
  const float distance = text.PreferredWidth();
  text.SetText("TOP\nDISTANCE");
  EXPECT_NEAR(text.PreferredWidth(), distance, 1e-3) << "the longest line";

  // Best fit shrinks a long text into its box.
  text.SetText("1,234,567,890");
  node.SetSizeDelta({100, 100});
  text.BestFit = true;
  text.MinFontSize = 8;
  EXPECT_LT(text.EffectiveFontSize(), 40);
  // The preferred width is taken as the width at the full size of 40 and scaled down to the size
  // chosen. The result must fit the 100 unit box, with half a unit to spare for rounding.
  EXPECT_LE(text.EffectiveFontSize() / 40 * text.PreferredWidth(), 100.5f);
}

TEST(TextTest, Utf8IsDecodedAndMalformedBytesAreReplaced) {
  std::vector<char32_t> codes;
  // One sequence of each length from one to four bytes. For the second, C3 A9 gives (0x03 << 6) |
  // 0x29 = 0xE9.
  DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", codes);  // A, e acute, euro, an emoji
  EXPECT_EQ(codes, (std::vector<char32_t>{U'A', 0xE9, 0x20AC, 0x1F600}));
  codes.clear();
  DecodeUtf8("\xC3", codes);  // cut short
  EXPECT_EQ(codes, (std::vector<char32_t>{0xFFFD}));
  codes.clear();
  // Decoded naively, these two bytes give 0x2F, which has a one-byte form and so may not be
  // written in two. Only the first code is checked, so the test leaves open how many replacements
  // come out.
  DecodeUtf8("\xC0\xAF", codes);  // overlong '/'
  EXPECT_EQ(codes.front(), 0xFFFDu);
  std::string s = "Jos\xC3\xA9";
  // Must take off both bytes of the last character. Removing one byte would leave a lone C3, which
  // is no longer valid text.
  PopUtf8(s);
  EXPECT_EQ(s, "Jos");
  // Counts characters: the string has five bytes but four of them.
  EXPECT_EQ(Utf8Length("Jos\xC3\xA9"), 4u);
}

// --- Layout -------------------------------------------------------------------------------------

TEST_F(UITest, HorizontalLayoutPlacesChildrenAndTheFitterSizesTheRow) {
  RectTransform& canvas = PixelCanvas();
  // The width of 10 is just a start; the fitter replaces it. The height of 80 stays, and the icon
  // is centred in it with (80 - 60) / 2 = 10 below.
  RectTransform& row = Node(canvas, "Currency", {10, 80});
  auto& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  layout.Spacing = 10;
  // The first number is the left padding and the second the right one. They differ on purpose of
  // the sums below, where the icon must start at 20 and the row must end 30 after the text.
  layout.Padding = {20, 30, 0, 0};
  layout.ChildAlignment = ETextAnchor::MIDDLE_LEFT;
  row.gameObject().AddComponent<ContentSizeFitter>();
  RectTransform& icon = Node(row, "Icon", {60, 60});
  RectTransform& amount = Node(row, "Amount", {10, 80});
  Text& text = amount.gameObject().AddComponent<Text>("100", 48);
  amount.gameObject().AddComponent<ContentSizeFitter>();
  // Inactive children take no part: neither the 500 units nor a further spacing of 10 appears in
  // the expected width.
  RectTransform& hidden = Node(row, "Hidden", {500, 10});
  hidden.gameObject().SetActive(false);

  // The amount has a fitter of its own, so it has to take on its text's width before the row adds
  // up its children. Otherwise the row would count the amount's first width of 10.
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  const float textWidth = text.PreferredWidth();
  EXPECT_NEAR(row.Size().x, 20 + 60 + 10 + textWidth + 30, 1e-3);
  EXPECT_NEAR(amount.Size().x, textWidth, 1e-3);
  // Left edges in the row's space: padding, then the icon, the spacing and the amount.
  Vector3 iconCorners[4], amountCorners[4], rowCorners[4];
  row.GetWorldCorners(rowCorners);
  icon.GetWorldCorners(iconCorners);
  amount.GetWorldCorners(amountCorners);
  EXPECT_NEAR(iconCorners[0].x - rowCorners[0].x, 20, 1e-3);
  EXPECT_NEAR(amountCorners[0].x - rowCorners[0].x, 90, 1e-3);
  EXPECT_NEAR(iconCorners[0].y - rowCorners[0].y, 10, 1e-3) << "centred vertically";

  // A longer text: the row grows at once after an immediate rebuild.
  text.SetText("1,000,000");
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  EXPECT_NEAR(row.Size().x, 20 + 60 + 10 + text.PreferredWidth() + 30, 1e-3);
  EXPECT_GT(text.PreferredWidth(), textWidth);
  // The width the row asks for and the width it was given must agree once the rebuild is done.
  EXPECT_NEAR(LayoutRebuilder::PreferredWidth(row), row.Size().x, 1e-3);
}

// --- Draw list ----------------------------------------------------------------------------------

TEST_F(UITest, TheDrawListSkipsTransparentNodesAndBatchesTheAtlas) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& panel = Node(canvas, "Panel", {800, 600});
  // A rounded rectangle is cut into nine slices so that its corners keep their shape, which makes
  // it nine quads and not one.
  panel.gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(32), Color::FromHex(0x1E2A44));
  RectTransform& label = Node(panel, "Title", {700, 100});
  // With an outline, a glyph is drawn as two quads. Eight letters thus make the 16 in the count
  // below.
  label.gameObject().AddComponent<Text>("LONGSHOT", 64).OutlineWidth = 3;
  RectTransform& icon = Node(panel, "Gear", {96, 96}, {300, 200});
  icon.gameObject().AddComponent<Image>(ui.Sprites().Icon(EIcon::GEAR));
  RectTransform& invisible = Node(panel, "Invisible", {100, 100});
  invisible.gameObject().AddComponent<Image>().SetAlpha(0);
  // A tap area kept for its raycast: too faint to change a pixel, so it is not drawn, yet a tap
  // on it is still routed to its button.
  RectTransform& tapArea = Node(panel, "TapArea", {400, 100}, {0, -200});
  // An alpha of 0.001 is about a quarter of one step in an 8-bit channel, so drawing it could not
  // alter a pixel.
  tapArea.gameObject().AddComponent<Image>(nullptr, Color(1, 1, 1, 0.001f));
  tapArea.gameObject().AddComponent<Button>();

  scene.RunFrame(1.0f / 60);
  const UIDrawList& list = ui.DrawList();
  ASSERT_FALSE(list.Commands.empty());
  // One atlas for sprites and glyphs: a single draw command for the whole panel.
  EXPECT_EQ(list.Commands.size(), 1u);
  EXPECT_EQ(list.Commands[0].Image, ui.Atlas().Pages()[0].get());
  const std::size_t quads = ui.Stats().Quads;
  // 9 + 16 + 1 = 26. Neither the invisible image nor the tap area adds a quad, so drawing either
  // would show up here.
  EXPECT_EQ(quads, 9u + 8u * 2u + 1u) << "nine slices, eight glyphs with outlines, one icon";
  // Stops at the first index that points past the vertices.
  for (std::uint32_t index : list.Indices) ASSERT_LT(index, list.Vertices.size());
  GameObject* hit = nullptr;
  EXPECT_TRUE(ui.HitTest({540, 960 - 200}, &hit));
  EXPECT_EQ(hit ? hit->Name() : std::string("(nothing)"), "TapArea");

  // A group at alpha 0 hides its whole subtree; at 0.5 it halves every vertex's alpha.
  auto& group = panel.gameObject().AddComponent<CanvasGroup>();
  group.SetAlpha(0);
  scene.RunFrame(1.0f / 60);
  EXPECT_TRUE(ui.DrawList().Commands.empty());
  group.SetAlpha(0.5f);
  scene.RunFrame(1.0f / 60);
  // Nothing here has a tint above full alpha, so half is the ceiling. The small slack covers float
  // rounding.
  for (const UIVertex& v : ui.DrawList().Vertices) EXPECT_LE(v.Tint.a, 0.5f + 1e-5f);
}

/// A small screen for the frame-to-frame tests: a panel with a title and an icon, and a currency
/// row whose fitted amount sizes it (the gem after the amount moves with its width).
struct LittleScreen : UIWorld {
  LittleScreen() {
    RectTransform& canvas = PixelCanvas();
    panel = &Node(canvas, "Panel", {800, 600});
    group = &panel->gameObject().AddComponent<CanvasGroup>();
    panel->gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(32), Color::FromHex(0x1E2A44));
    title =
        &Node(*panel, "Title", {700, 100}, {0, 200}).gameObject().AddComponent<Text>("SHOT", 64);
    icon = &Node(*panel, "Icon", {96, 96}, {-300, 0});
    iconImage = &icon->gameObject().AddComponent<Image>(ui.Sprites().Icon(EIcon::GEAR));
    row = &Node(*panel, "Row", {10, 80}, {0, -200});
    rowLayout = &row->gameObject().AddComponent<HorizontalLayoutGroup>();
    rowLayout->Spacing = 10;
    row->gameObject().AddComponent<ContentSizeFitter>();
    // The coin is the row's first child, and a case below relies on that when it hides child 0.
    Node(*row, "Coin", {60, 60}).gameObject().AddComponent<Image>(ui.Sprites().Icon(EIcon::COIN));
    RectTransform& amountNode = Node(*row, "Amount", {10, 80});
    amount = &amountNode.gameObject().AddComponent<Text>("100", 48);
    amountNode.gameObject().AddComponent<ContentSizeFitter>();
    Node(*row, "Gem", {60, 60}).gameObject().AddComponent<Image>(ui.Sprites().Icon(EIcon::GEM));
  }
  // These have no initial values; the constructor assigns all of them.
  RectTransform *panel, *icon, *row;
  CanvasGroup* group;
  Image* iconImage;
  Text *title, *amount;
  HorizontalLayoutGroup* rowLayout;
};

TEST(UIFramesTest, EveryChangeShowsInTheNextFramesDrawList) {
  // Each change is made to a screen already drawn once and to a fresh one; the next frames of
  // both must draw the same quads where the same colours are, or a kept quad went stale.
  struct Case {
    const char* name;
    std::function<void(LittleScreen&)> change;
    // Does nothing unless a case gives its own, so most cases need only a name and a change.
    std::function<void(LittleScreen&)> before = [](LittleScreen&) {};  // on both, first
  };
  // Captured by reference in the case that moves the transform, so it has to be declared outside
  // the table and outlive it.
  const Vector3 nudge{30, -20, 0};
  const Case cases[] = {
      {"title's words", [](LittleScreen& s) { s.title->SetText("GOAL!"); }},
      {"title's size, set directly", [](LittleScreen& s) { s.title->FontSize = 80; }},
      {"title's outline, set directly", [](LittleScreen& s) { s.title->OutlineWidth = 3; }},
      {"title's alignment, set directly",
       [](LittleScreen& s) { s.title->Alignment = ETextAnchor::UPPER_LEFT; }},
      {"icon's colour", [](LittleScreen& s) { s.iconImage->SetColor(Color::FromHex(0xE5483A)); }},
      {"icon's alpha", [](LittleScreen& s) { s.iconImage->SetAlpha(0.4f); }},
      {"panel group's alpha", [](LittleScreen& s) { s.group->SetAlpha(0.5f); }},
      {"panel group's alpha to nothing", [](LittleScreen& s) { s.group->SetAlpha(0); }},
      {"panel group's alpha from nothing", [](LittleScreen& s) { s.group->SetAlpha(1); },
       [](LittleScreen& s) { s.group->SetAlpha(0); }},
      {"icon's anchored position",
       [](LittleScreen& s) {
         s.icon->SetAnchoredPosition({-250, 50});
       }},
      {"icon's transform moved, as a tween moves it",
       [&](LittleScreen& s) {
         // Goes past the anchored-position setter, so the UI has to notice a move made on the
         // transform alone.
         s.icon->transform().SetLocalPosition(s.icon->transform().LocalPosition() + nudge);
       }},
      {"icon's anchors",
       [](LittleScreen& s) {
         s.icon->SetAnchors({0, 0}, {0, 0});
       }},
      {"icon's pivot",
       [](LittleScreen& s) {
         s.icon->SetPivot({0, 1});
       }},
      {"icon's size",
       [](LittleScreen& s) {
         s.icon->SetSizeDelta({140, 60});
       }},
      {"panel's scale, which its children follow",
       [](LittleScreen& s) {
         s.panel->transform().SetLocalScale({0.8f, 0.8f, 1});
       }},
      {"panel's rotation",
       [](LittleScreen& s) {
         s.panel->transform().SetLocalRotation(Quaternion::AngleAxis(10, Vector3::Forward()));
       }},
      {"icon's sprite",
       [](LittleScreen& s) { s.iconImage->SetSprite(s.ui.Sprites().Icon(EIcon::STAR)); }},
      {"icon's fill, set directly", [](LittleScreen& s) { s.iconImage->FillAmount = 0.5f; }},
      {"amount's words: the row fits them and the gem moves on",
       [](LittleScreen& s) { s.amount->SetText("1,000,000"); }},
      {"amount's size, set directly", [](LittleScreen& s) { s.amount->FontSize = 30; }},
      {"row's spacing, set directly", [](LittleScreen& s) { s.rowLayout->Spacing = 40; }},
      {"row's spacing in a row of fixed size", [](LittleScreen& s) { s.rowLayout->Spacing = 40; },
       [](LittleScreen& s) {
         // With the fitter off, the row keeps its 500 units whatever the spacing. The change moves
         // the children without altering the row's own size, so a check on size alone would miss
         // it.
         s.row->GetComponent<ContentSizeFitter>()->SetEnabled(false);
         s.row->SetSizeDelta({500, 80});
       }},
      {"coin hidden: the row closes up",
       [](LittleScreen& s) { s.row->transform().GetChild(0).gameObject().SetActive(false); }},
      {"icon shown again", [](LittleScreen& s) { s.icon->gameObject().SetActive(true); },
       [](LittleScreen& s) { s.icon->gameObject().SetActive(false); }},
      {"icon moved into the row",
       [](LittleScreen& s) { s.icon->transform().SetParent(&s.row->transform(), false); }},
      {"a new label",
       [](LittleScreen& s) {
         s.Node(*s.panel, "New", {300, 80}).gameObject().AddComponent<Text>("NEW", 40);
       }},
      {"title's graphic switched off", [](LittleScreen& s) { s.title->SetEnabled(false); }},
      {"screen turned", [](LittleScreen& s) { s.input.SetScreenSize(1920, 1080); }},
  };
  for (const Case& c : cases) {
    // The order of steps is the point here. One world draws between the preparation and the
    // change, so it holds quads that may be out of date. The other draws once after both, so it
    // has nothing older to reuse and serves as the answer.
    LittleScreen kept, fresh;
    c.before(kept);
    kept.scene.RunFrame(1.0f / 60);
    c.change(kept);
    kept.scene.RunFrame(1.0f / 60);
    c.before(fresh);
    c.change(fresh);
    fresh.scene.RunFrame(1.0f / 60);
    const UIDrawList& got = kept.ui.DrawList();
    const UIDrawList& want = fresh.ui.DrawList();
    // A fatal check, because the loop below uses one index for both lists.
    ASSERT_EQ(got.Vertices.size(), want.Vertices.size()) << c.name;
    ASSERT_EQ(got.Commands.size(), want.Commands.size()) << c.name;
    for (std::size_t i = 0; i < got.Vertices.size(); ++i) {
      const UIVertex &a = got.Vertices[i], &b = want.Vertices[i];
      // Compares place, red and alpha. Texture coordinates are left out of this comparison; the
      // end of the test looks at them for a swapped sprite.
      const bool same = std::fabs(a.Position.x - b.Position.x) < 1e-3f &&
                        std::fabs(a.Position.y - b.Position.y) < 1e-3f &&
                        std::fabs(a.Tint.r - b.Tint.r) < 1e-5f &&
                        std::fabs(a.Tint.a - b.Tint.a) < 1e-5f;
      ASSERT_TRUE(same) << c.name << ": vertex " << i << " at " << a.Position.x << ", "
                        << a.Position.y << " should be at " << b.Position.x << ", " << b.Position.y;
    }
    for (std::size_t i = 0; i < got.Indices.size(); ++i)
      ASSERT_EQ(got.Indices[i], want.Indices[i]) << c.name;
  }
  // The sprite's own picture, not only its place.
  LittleScreen screen;
  screen.scene.RunFrame(1.0f / 60);
  const auto star = screen.ui.Sprites().Icon(EIcon::STAR);
  screen.iconImage->SetSprite(star);
  screen.scene.RunFrame(1.0f / 60);
  // Searches all vertices for one texture coordinate. Finding both the lowest and the highest
  // corner of the star's area shows that the icon's quad was given the new picture.
  const auto shows = [&](Vector2 uv) {
    for (const UIVertex& v : screen.ui.DrawList().Vertices)
      if (std::fabs(v.UV.x - uv.x) < 1e-6f && std::fabs(v.UV.y - uv.y) < 1e-6f) return true;
    return false;
  };
  EXPECT_TRUE(shows(star->UVMin()) && shows(star->UVMax()));
}

TEST(UIFramesTest, AQuietFrameRemakesNothingAndAChangeOnlyWhatItTouches) {
  LittleScreen screen;
  screen.scene.RunFrame(1.0f / 60);
  // The counts are for the latest frame and not running totals. The first frame had to build the
  // whole screen, and this second one, with nothing changed, must report zero.
  screen.scene.RunFrame(1.0f / 60);
  EXPECT_EQ(screen.ui.Stats().Placed, 0);
  EXPECT_EQ(screen.ui.Stats().Remade, 0);
  // The title has neither a fitter nor a layout group around it, so new words cannot move any
  // other node.
  screen.title->SetText("GOAL!");
  screen.scene.RunFrame(1.0f / 60);
  EXPECT_EQ(screen.ui.Stats().Placed, 1) << "the title, and no other node";
  EXPECT_EQ(screen.ui.Stats().Remade, 1);
  screen.icon->SetAnchoredPosition({-250, 50});
  screen.scene.RunFrame(1.0f / 60);
  EXPECT_EQ(screen.ui.Stats().Remade, 1) << "the icon alone moved";
}

TEST_F(UITest, QuadsDrawnBeforeTheAtlasPageGrowsInTheSameFrameKeepTheirPixels) {
  // Small glyphs are placed first; a huge one then needs more rows than the page has, so the page
  // grows while the frame's draw list is half built.
  RectTransform& canvas = PixelCanvas();
  // The first child is drawn first, so these quads are already in the list when the huge glyph
  // asks for room.
  Node(canvas, "Small", {600, 60}, {0, 300}).gameObject().AddComponent<Text>("small print", 24);
  Node(canvas, "Huge", {1080, 1100}).gameObject().AddComponent<Text>("W", 900);
  // A reference to the page object itself, held across the frame: growing must enlarge this same
  // page for the height check below to see it.
  const Texture& page = *ui.Atlas().Pages()[0];
  const int rowsBefore = page.Height();
  scene.RunFrame(1.0f / 60);
  // Without growth the rest of the test would prove nothing, so it stops here.
  ASSERT_GT(page.Height(), rowsBefore) << "the huge glyph should have grown the page";
  // A copy, since the next frame may rewrite the list. Texture coordinates are fractions of the
  // page: a row at 64 is 0.125 of a page 512 high but 0.0625 of one 1024 high. Quads made before
  // the growth must therefore end up with the values that fit the grown page.
  const std::vector<UIVertex> growing = ui.DrawList().Vertices;
  scene.RunFrame(1.0f / 60);  // every glyph is in place: nothing grows
  const std::vector<UIVertex>& settled = ui.DrawList().Vertices;
  ASSERT_EQ(settled.size(), growing.size());
  for (std::size_t i = 0; i < settled.size(); ++i) {
    EXPECT_NEAR(growing[i].UV.x, settled[i].UV.x, 1e-6f) << "vertex " << i;
    EXPECT_NEAR(growing[i].UV.y, settled[i].UV.y, 1e-6f) << "vertex " << i;
  }
}

TEST_F(UITest, AShadowsCoveredCentreIsLeftOutOnlyWhileItsCardIsOpaque) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& holder = Node(canvas, "Holder", {800, 600});
  RectTransform& shadow = Node(holder, "Shadow", {812, 612}, {0, -14});
  Image& shade =
      shadow.gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(38), Color(0, 0, 0, 0.28f));
  // Tells the renderer that something lies over the middle of this image. Whether the middle may
  // really be left out still depends on the card being opaque at the time.
  shade.CentreCovered = true;
  Node(holder, "Card", {800, 600}).gameObject().AddComponent<Image>(ui.Sprites().RoundedRect(32));
  // Counts the dark quads strictly around a point. The tint tells the black shadow from the
  // untinted card, and vertices 0 and 2 of a quad are its opposite corners, lowest first.
  const auto shadowQuadOver = [&](Vector2 point) {
    const UIDrawList& list = ui.DrawList();
    int found = 0;
    for (std::size_t q = 0; q + 3 < list.Vertices.size(); q += 4) {
      const Vector2 lo = list.Vertices[q].Position, hi = list.Vertices[q + 2].Position;
      if (list.Vertices[q].Tint.r < 0.5f && point.x > lo.x && point.x < hi.x && point.y > lo.y &&
          point.y < hi.y)
        ++found;
    }
    return found;
  };
  // The shadow reaches down to y 946 - 306 = 640 and the card to 660. The second point, at y 646,
  // is in the strip between them where only the shadow can be seen.
  const Vector2 middle{540, 960 - 14}, edge{540, 960 - 14 - 300};  // the shadow's middle, its rim
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(ui.Stats().Quads, 8u + 9u) << "the shadow without its middle slice, the whole card";
  EXPECT_EQ(shadowQuadOver(middle), 0) << "the card hides the shadow's middle";
  EXPECT_EQ(shadowQuadOver(edge), 1) << "the rim below the card is drawn";

  // The group fades the card along with the shadow, so the card no longer hides what is beneath
  // it. The ninth slice has to come back.
  holder.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.6f);  // fading: it shows through
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(ui.Stats().Quads, 9u + 9u);
  EXPECT_EQ(shadowQuadOver(middle), 1);
}

TEST_F(UITest, TextIsDrawnWhereItsAlignmentPutsIt) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& box = Node(canvas, "Box", {1000, 400});  // x 40..1040, y 760..1160
  Text& text = box.gameObject().AddComponent<Text>("HHHH", 60);
  struct Case {
    ETextAnchor alignment;
    float ax, ay;  // where the ink should sit: 0 left/bottom, 0.5 middle, 1 right/top
  };
  const Case cases[] = {{ETextAnchor::UPPER_LEFT, 0, 1},  {ETextAnchor::MIDDLE_CENTER, 0.5f, 0.5f},
                        {ETextAnchor::LOWER_RIGHT, 1, 0}, {ETextAnchor::UPPER_RIGHT, 1, 1},
                        {ETextAnchor::LOWER_LEFT, 0, 0},  {ETextAnchor::MIDDLE_LEFT, 0, 0.5f}};
  for (const Case& c : cases) {
    // Written directly to the field on the same text; the next frame has to move the glyphs
    // without being told.
    text.Alignment = c.alignment;
    scene.RunFrame(1.0f / 60);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const UIVertex& v : ui.DrawList().Vertices) {
      x0 = std::min(x0, v.Position.x);
      x1 = std::max(x1, v.Position.x);
      y0 = std::min(y0, v.Position.y);
      y1 = std::max(y1, v.Position.y);
    }
    const std::string label = "alignment " + std::to_string(static_cast<int>(c.alignment));
    // With no vertices at all the bounds would still be inside out, so this also catches an empty
    // draw list.
    ASSERT_LT(x0, x1) << label;
    // Ink of "HHHH" at 60 units is about 170 wide and 45 tall; it stays inside the box, against the
    // edges the alignment names (within the font's side bearings and ascent/descent).
    EXPECT_NEAR(x1 - x0, text.PreferredWidth(), 15) << label;
    const float inkCentreX = (x0 + x1) / 2, inkCentreY = (y0 + y1) / 2;
    // The ink's centre is half its own width away from the edge it is aligned to. With ink 170
    // wide, left gives 40 + 85 = 125, the middle gives 540 and right gives 1040 - 85 = 955.
    EXPECT_NEAR(inkCentreX, 40 + c.ax * 1000 + (0.5f - c.ax) * (x1 - x0), 12) << label;
    // The vertical sum uses a fixed height of 75 and not the measured ink: the top gives 760 + 400
    // - 37.5 = 1122.5, the middle 960 and the bottom 797.5. The tolerance of 20 takes up the rest.
    EXPECT_NEAR(inkCentreY, 760 + c.ay * 400 + (0.5f - c.ay) * 75, 20) << label;
    EXPECT_GE(x0, 40 - 2) << label;
    EXPECT_LE(x1, 1040 + 2) << label;
    // Unrotated text at the canvas's scale lands on whole pixels: crisp glyphs.
    for (const UIVertex& v : ui.DrawList().Vertices)
      EXPECT_EQ(v.Position.x, std::round(v.Position.x)) << label;
  }
}

TEST_F(UITest, ScrollViewsClipTheirContentAndBlurGoesUnderItsPanel) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& frosted = Node(canvas, "Frosted", {400, 300});
  frosted.gameObject().AddComponent<BlurEffect>().BlurFactor = 0.8f;
  frosted.gameObject().AddComponent<Image>().SetColor({1, 1, 1, 0.3f});
  RectTransform& view = Node(canvas, "View", {200, 100}, {0, -500});
  view.gameObject().AddComponent<ScrollRect>().Content = &Node(view, "Content", {1000, 100});
  RectTransform& content = *view.GetComponent<ScrollRect>()->Content;
  Node(content, "Inside", {50, 50}).gameObject().AddComponent<Image>();
  // The content is centred on the view, so this item lies at x 965 to 1015. The view shows x 440
  // to 640, so no part of the item is inside.
  Node(content, "FarOutside", {50, 50}, {450, 0}).gameObject().AddComponent<Image>();

  scene.RunFrame(1.0f / 60);
  const auto& commands = ui.DrawList().Commands;
  // At least the blur, the quads above it and the clipped quads. They cannot be merged into fewer,
  // as they differ in kind or in clipping.
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[0].Kind, UIDrawCommand::EKind::BACKDROP_BLUR);
  EXPECT_NEAR(commands[0].BlurFactor, 0.8f, 1e-5);
  EXPECT_NEAR(commands[0].Clip.Width, 400, 1e-3);
  EXPECT_EQ(commands[1].Kind, UIDrawCommand::EKind::QUADS);  // the frosted tint, above the blur
  // The scroll view is the last child of the canvas, so its clipped quads come last.
  const UIDrawCommand& clipped = commands.back();
  EXPECT_TRUE(clipped.Clipped);
  EXPECT_NEAR(clipped.Clip.X, 440, 1e-3);
  EXPECT_NEAR(clipped.Clip.Width, 200, 1e-3);
  // Six indices are two triangles, which is one quad: the item in the middle of the view.
  EXPECT_EQ(clipped.IndexCount, 6u) << "the item beyond the viewport is not drawn";
}

// --- World labels and text fields
// -----------------------------------------------------------------

TEST_F(UITest, WorldLabelsFollowTheirPointAndHideBehindTheCamera) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  // Matches the shape of the screen, so the camera's picture and the canvas cover the same area.
  cameraObject.AddComponent<Camera>().Aspect = 1080.0f / 1920.0f;
  RectTransform& canvas = PixelCanvas();
  RectTransform& node = Node(canvas, "Marker", {200, 60});
  auto& label = node.gameObject().AddComponent<WorldLabel>("100 m", 40);
  // The camera has not been moved or turned, so this point is on its viewing axis and lands in the
  // middle of the screen whatever the field of view.
  label.WorldPosition = {0, 0, 10};  // straight ahead
  ui.Layout();
  EXPECT_TRUE(label.IsVisible());
  Vector3 c[4];
  node.GetWorldCorners(c);
  EXPECT_NEAR((c[0].x + c[2].x) / 2, 540, 0.5);
  EXPECT_NEAR((c[0].y + c[2].y) / 2, 960, 0.5);

  label.WorldPosition = {0, 0, -10};  // behind
  scene.RunFrame(1.0f / 60);
  EXPECT_FALSE(label.IsVisible());
  // The label is the only graphic in the scene. An empty list shows that it is really left undrawn
  // and not just reported as hidden.
  EXPECT_TRUE(ui.DrawList().Commands.empty());
}

TEST_F(UITest, ATappedFieldTakesTypingAndBackspaces) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& box = Node(canvas, "NameField", {500, 100});
  box.gameObject().AddComponent<Image>();
  auto& field = box.gameObject().AddComponent<InputField>();
  // The field shows its value through this separate text, and the test checks at the end of the
  // typing that the two agree.
  field.TextComponent = &Node(box, "Value", {480, 90}).gameObject().AddComponent<Text>();
  field.CharacterLimit = 6;
  std::vector<std::string> changes;
  field.OnValueChanged.AddListener([&](const std::string& v) { changes.push_back(v); });

  Tap({540, 960}, {540, 960});
  ASSERT_TRUE(field.IsFocused());
  input.BeginFrame();
  input.AddTypedText("Pel\xC3\xA9\n");  // the newline is not text
  scene.RunFrame(1.0f / 60);
  input.BeginFrame();
  // Must remove the accented letter as a whole, although it is two bytes long. "Pel" in the list
  // of changes confirms it.
  input.AddBackspace();
  scene.RunFrame(1.0f / 60);
  input.BeginFrame();
  // "Pel" and this text together make "Pele 1234", of which the first six characters, "Pele 1",
  // are kept.
  input.AddTypedText("e 1234");  // cut at six characters
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(field.GetText(), "Pele 1");
  // One notification for each frame's edit and not one per character: the four letters typed
  // together are reported once.
  EXPECT_EQ(changes, (std::vector<std::string>{"Pel\xC3\xA9", "Pel", "Pele 1"}));
  EXPECT_EQ(field.TextComponent->GetText(), "Pele 1");

  Tap({10, 10}, {10, 10});  // a tap elsewhere ends the focus
  EXPECT_FALSE(field.IsFocused());
  input.BeginFrame();
  // Typed text still arrives in the input, but without the focus the field must leave it alone.
  input.AddTypedText("x");
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(field.GetText(), "Pele 1");
}

TEST_F(UITest, FindButtonPrefersOneThatCanBeTapped) {
  RectTransform& canvas = PixelCanvas();
  RectTransform& hidden = CreateUIObject(scene, "Hidden", &canvas);
  // Blocks the first "Close" through its parent's group while the button itself stays
  // interactable, so the search has to look further up than the button. This one is also created
  // first, so taking the first match by name would return it.
  hidden.gameObject().AddComponent<CanvasGroup>().SetInteractable(false);
  Button& blocked = ButtonNode(hidden, "Close", {10, 10});
  Button& open = ButtonNode(canvas, "Close", {10, 10});
  EXPECT_EQ(ui.FindButton("Close"), &open);
  EXPECT_FALSE(ui.CanReceivePointer(blocked));
  EXPECT_TRUE(ui.CanReceivePointer(open));
  // An inactive button is no candidate at all. The blocked one is now the only match, and the
  // search returns it instead of null: being tappable is a preference and not a condition.
  open.gameObject().SetActive(false);
  EXPECT_EQ(ui.FindButton("Close"), &blocked);
  EXPECT_EQ(ui.FindButton("Missing"), nullptr);
  // The UI system can be looked up through its scene although the test never registered it there
  // as a service.
  EXPECT_EQ(&scene.RequireService<UISystem>(), &ui);
}

}  // namespace
