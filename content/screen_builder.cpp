/*
 * Assembles the game's interface in code: the canvas, its screens, their widgets and the cameras
 * that film the coaches. The ui_build functions make single nodes, panels, labels and buttons; Kit
 * wraps them with the scene, its sprite library and an icon cache. BuildScreens first creates the
 * screens empty, which fixes their drawing order, then passes them to the Build functions, which
 * fill them and store pointers to the widgets in the screen controllers, the game controller and
 * the ball. Some steps feed later ones: the coach textures and the first-game hints must exist
 * before the screens that use them are built.
 */
#include "content/screen_builder.h"

#include <memory>

#include "content/board_layout.h"
#include "content/customisation_layouts.h"
#include "content/item_pictures.h"
#include "content/palette.h"
#include "content/playercard_menu_layout.h"
#include "content/screen_sprites.h"
#include "content/short_screen_placement.h"
#include "content/tap_models_loader.h"
#include "content/width_fit.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "kick/ball.h"
#include "kick/shot_result_view.h"
#include "kick/tap_bar_view.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/texture.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "screens/board_ui_controller.h"
#include "screens/coach_picture_cameras.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/first_game_hints.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/timed_tap_popup.h"
#include "screens/ui_controller.h"
#include "screens/upgrade_button.h"

using namespace Code::Game;
using screen_sprites::EGameIcon;

// --- Palette -------------------------------------------------------------------------------------

namespace {

using namespace palette;

/// `c` darkened or lightened by `amount` (0..1), keeping its alpha.
Color Shade(Color c, float amount) {
  Color out = Color::Lerp(c, Color::Black(), amount);
  out.a = c.a;
  return out;
}
// The lightening twin of Shade: each channel moves `amount` of the way to white, so 0.5 at an
// amount of 0.18 becomes 0.59. Raised faces use the tinted colour as their main colour and the
// plain one as BottomColor, which gives the gradient its light end.
Color Tint(Color c, float amount) {
  Color out = Color::Lerp(c, Color::White(), amount);
  out.a = c.a;
  return out;
}
}  // namespace

// --- Shared builders -----------------------------------------------------------------------------

namespace ui_build {

// Lets the text shrink to 60% of its size but not below 16: a size of 100 may fall to 60, one of
// 24 stops at 16 rather than 14.4. It reads FontSize when called, so set the size first; callers
// that need another minimum overwrite MinFontSize afterwards.
void FitToBox(Text& label) {
  label.BestFit = true;
  label.MinFontSize = std::max(16.0f, label.FontSize * 0.6f);
}

// Both anchors go to the same point, so the size delta is the node's real size and the position is
// its offset from that point. Code that later changes the pivot or the anchors sets the position
// again, since the one given here was meant for the old layout.
RectTransform& Node(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size,
                    Vector2 position) {
  GameObject& object = scene.CreateObject(std::move(name), &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

// Stretched to the parent's edges, so it follows the parent's size; its size delta is not its
// width and height, unlike that of a Node.
RectTransform& Fill(Scene& scene, Transform& parent, std::string name) {
  GameObject& object = scene.CreateObject(std::move(name), &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.Stretch();
  return rect;
}

namespace {
// Null when the scene has no UISystem. The panels are then built with a null sprite, so the object
// tree and the pointers to it come out the same.
std::shared_ptr<Sprite> Rounded(Scene& scene, float radius) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
}
}  // namespace

// Callers look up the Image on the returned node and use it without a null check, so it has to
// stay on that same object.
RectTransform& Panel(Scene& scene, Transform& parent, std::string name, Vector2 anchor,
                     Vector2 size, Vector2 position, Color color, float radius) {
  RectTransform& rect = Node(scene, parent, std::move(name), anchor, size, position);
  rect.gameObject().AddComponent<Image>(Rounded(scene, radius), color);
  return rect;
}

Text& Label(Scene& scene, Transform& parent, std::string name, std::string_view text,
            float fontSize, Vector2 anchor, Vector2 size, Vector2 position, Color color) {
  RectTransform& rect = Node(scene, parent, std::move(name), anchor, size, position);
  Text& label = rect.gameObject().AddComponent<Text>(text, fontSize, color);
  label.Shadow = true;
  FitToBox(label);
  return label;
}

// Stacks three children in drawing order: a darker rim 10 units lower, the gradient face, and the
// label on top. The button itself sits on the root, so the layers move together. The children's
// names are derived from `name`, and BuildGameOver finds its label as "boardLink Label", so the
// suffix must not change.
Button& LabelButton(Scene& scene, Transform& parent, std::string name, std::string_view text,
                    Vector2 anchor, Vector2 size, Vector2 position, Color color, float fontSize) {
  RectTransform& root = Node(scene, parent, name, anchor, size, position);
  // Corners are 32% of the height with a cap of 48: a height of 96 gives 30.72, one of 200 gives
  // 48 instead of 64.
  const float radius = std::min(size.y * 0.32f, 48.0f);
  Panel(scene, root.transform(), name + " Rim", {0.5f, 0.5f}, size, {0, -10}, Shade(color, 0.35f),
        radius);
  RectTransform& face = Panel(scene, root.transform(), name + " Face", {0.5f, 0.5f}, size, {},
                              Tint(color, 0.18f), radius);
  Image& faceImage = *face.gameObject().GetComponent<Image>();
  faceImage.UseGradient = true;
  faceImage.BottomColor = color;
  Button& button = root.gameObject().AddComponent<Button>();
  button.TargetGraphic = &faceImage;
  Text& label =
      Label(scene, root.transform(), name + " Label", text, fontSize, {0.5f, 0.5f}, size, {0, 2});
  label.OutlineWidth = 3;
  label.OutlineColor = TextOutline;
  return button;
}

RectTransform& CarouselRow(Scene& scene, RectTransform& viewport, std::string rowName) {
  viewport.gameObject().AddComponent<Image>(nullptr, Color(1, 1, 1, 0.001f));  // catches drags
  ScrollRect& scroll = viewport.gameObject().AddComponent<ScrollRect>();
  // The width of 10 is only a start: the size fitter sets it from the row's items. The pivot on
  // the left edge, set next, makes the row grow to the right from the viewport's left side instead
  // of out of both sides.
  RectTransform& row = Node(scene, viewport.transform(), std::move(rowName), {0, 0.5f}, {10, 370});
  row.SetPivot({0, 0.5f});
  row.SetAnchoredPosition({0, 0});
  HorizontalLayoutGroup& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  layout.Spacing = 26;
  layout.Padding = {24, 24, 0, 0};
  layout.ChildAlignment = ETextAnchor::MIDDLE_LEFT;
  row.gameObject().AddComponent<ContentSizeFitter>();
  scroll.Content = &row;
  return row;
}

}  // namespace ui_build

namespace {

using namespace ui_build;

/// The builder of one scene's interface: the scene, its sprite library and the game's icons.
class Kit {
 public:
  // The UISystem may be absent, so the sprite getters below test `ui` and return null without it.
  // The scene is held by reference: a Kit is a helper for the length of a build and must not
  // outlive its scene.
  explicit Kit(Scene& s) : scene(s), ui(s.TryService<UISystem>()) {}

  Scene& scene;
  UISystem* ui;

  std::shared_ptr<Sprite> Round(float radius) {
    return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
  }
  std::shared_ptr<Sprite> Disc(float diameter) {
    return ui ? ui->Sprites().Circle(diameter) : nullptr;
  }
  std::shared_ptr<Sprite> Icon(EIcon icon) { return ui ? ui->Sprites().Icon(icon) : nullptr; }
  std::shared_ptr<Sprite> Icon(EGameIcon icon) {
    // A lazy cache: the first request for an icon makes it in the atlas and later ones reuse it,
    // as the hand does in both hints. The enum value is the array index, so it must stay below
    // GameIconCount. Without a UISystem the slot stays empty and null is returned.
    std::shared_ptr<Sprite>& slot = gameIcons[static_cast<int>(icon)];
    if (!slot && ui) slot = screen_sprites::Icon(ui->Atlas(), icon);
    return slot;
  }
  std::shared_ptr<Sprite> Toggle(bool on) {
    return ui ? screen_sprites::Toggle(ui->Atlas(), on) : nullptr;
  }

  Image& Picture(Transform& parent, std::string name, std::shared_ptr<Sprite> sprite,
                 Vector2 anchor, Vector2 size, Vector2 position, Color color = Color::White()) {
    Image& image = Node(scene, parent, std::move(name), anchor, size, position)
                       .gameObject()
                       .AddComponent<Image>(std::move(sprite), color);
    image.PreserveAspect = true;
    // Pictures lie on top of buttons; if they took raycasts, a tap on the icon would not reach the
    // button's own graphic.
    image.SetRaycastTarget(false);
    return image;
  }

  /// A bold label with a dark outline, readable over the 3D scene.
  Text& Bold(Transform& parent, std::string name, std::string_view text, float size, Vector2 anchor,
             Vector2 box, Vector2 position, Color color = Color::White(), float outline = 4) {
    Text& label = Label(scene, parent, std::move(name), text, size, anchor, box, position, color);
    label.OutlineWidth = outline;
    label.OutlineColor = TextOutline;
    return label;
  }

  /// A label on a light panel: no outline, no shadow.
  Text& Plain(Transform& parent, std::string name, std::string_view text, float size,
              Vector2 anchor, Vector2 box, Vector2 position, Color color = Ink,
              ETextAnchor alignment = ETextAnchor::MIDDLE_CENTER) {
    // Made directly and not through Label, because Label switches the shadow on.
    Text& label = Node(scene, parent, std::move(name), anchor, box, position)
                      .gameObject()
                      .AddComponent<Text>(text, size, color);
    label.Alignment = alignment;
    FitToBox(label);
    return label;
  }

  /// A raised button of any Button type, with its face as the tinted graphic; no label.
  template <class B, class... Args>
  B& Raised(Transform& parent, const std::string& name, Vector2 anchor, Vector2 size,
            Vector2 position, Color color, float radius, Args&&... args) {
    // Layered like LabelButton, with a rim 9 units lower and a radius chosen by the caller. The
    // extra arguments go to the constructor of B, which is how an UpgradeButton receives its
    // upgrade type. The returned button is on the root, while its face is a child, so changing
    // TargetGraphic later leaves the face in its own colours.
    RectTransform& root = Node(scene, parent, name, anchor, size, position);
    Panel(scene, root.transform(), name + " Rim", {0.5f, 0.5f}, size, {0, -9}, Shade(color, 0.3f),
          radius);
    RectTransform& face = Panel(scene, root.transform(), name + " Face", {0.5f, 0.5f}, size, {},
                                Tint(color, 0.15f), radius);
    Image& faceImage = *face.gameObject().GetComponent<Image>();
    faceImage.UseGradient = true;
    faceImage.BottomColor = color;
    B& button = root.gameObject().AddComponent<B>(std::forward<Args>(args)...);
    button.TargetGraphic = &faceImage;
    return button;
  }

  /// A round glass button with a white icon (settings, pause).
  Button& RoundIconButton(Transform& parent, const std::string& name, std::shared_ptr<Sprite> icon,
                          Vector2 anchor, Vector2 position, float diameter = 116) {
    // The disc is on the root itself, without a rim or face child. The icon takes 62% of the
    // diameter, so the default 116 gives a picture of about 72.
    RectTransform& root = Node(scene, parent, name, anchor, {diameter, diameter}, position);
    Image& face = root.gameObject().AddComponent<Image>(Disc(diameter), Glass);
    Button& button = root.gameObject().AddComponent<Button>();
    button.TargetGraphic = &face;
    button.PressedColor = {0.7f, 0.7f, 0.7f, 1};

    Picture(root.transform(), name + " Icon", std::move(icon), {0.5f, 0.5f},
            {diameter * 0.62f, diameter * 0.62f}, {});
    return button;
  }

  /// A full-screen dimming backdrop that also blurs what lies behind it (notches and all).
  Image& Backdrop(Transform& parent, const std::string& name) {
    RectTransform& rect = Fill(scene, parent, name);
    rect.SetCoversWholeScreen(true);
    // The leading :: reaches the palette's colour; inside Kit the plain name means this method.
    // The image has no sprite, so it is a flat sheet of that colour.
    Image& image = rect.gameObject().AddComponent<Image>(nullptr, ::Backdrop);
    rect.gameObject().AddComponent<BlurEffect>().BlurFactor = 0.55f;
    return image;
  }

  /// A white card with a soft shadow under it. The opaque card hides the shadow's middle, which is
  /// then not drawn (the slices 6 units larger than the card's, 14 lower: the middle lies within
  /// the card for any radius over 15).
  RectTransform& Card(Transform& parent, const std::string& name, Vector2 anchor, Vector2 size,
                      Vector2 position, float radius = 56) {
    // The shadow is a sibling made before the card, so it is drawn under it. Moving or hiding the
    // returned card leaves the shadow behind; for that reason the sliding popups put both inside a
    // holder and move the holder.
    RectTransform& shadow = Panel(scene, parent, name + " Shadow", anchor, size + Vector2{12, 12},
                                  position + Vector2{0, -14}, Color(0, 0, 0, 0.28f), radius + 6);
    shadow.gameObject().GetComponent<Image>()->CentreCovered = true;
    RectTransform& card = Panel(scene, parent, name, anchor, size, position, PanelWhite, radius);
    Image& image = *card.gameObject().GetComponent<Image>();
    image.UseGradient = true;
    image.BottomColor = Color::FromHex(0xE9EEF6);
    return card;
  }

  /// A coloured header band across the top of a card, with its title.
  Text& Ribbon(RectTransform& card, const std::string& name, std::string_view text, Color color,
               float height = 150) {
    // Takes the width from the card's size delta, so the card needs point anchors, as Card gives
    // it. A card 540 wide gets a band of 500, 20 in from each side. The band's centre is 20 plus
    // half its height down, so its top edge is 20 below the card's.
    const Vector2 size{card.SizeDelta().x - 40, height};
    RectTransform& band = Panel(scene, card.transform(), name, {0.5f, 1}, size,
                                {0, -20 - height / 2}, Tint(color, 0.12f), 40);
    band.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
    Image& image = *band.gameObject().GetComponent<Image>();
    image.UseGradient = true;
    image.BottomColor = color;
    Text& title = Bold(band.transform(), name + " Title", text, 72, {0.5f, 0.5f},
                       size - Vector2{30, 0}, {0, 2});
    title.BestFit = true;
    // Below the 43.2 that the 60% rule gives for size 72, so long titles have a little more room
    // to shrink.
    title.MinFontSize = 40;
    return title;
  }

  /// The soft and hard currency at the top left of a screen.
  UI::CurrencyContainer& CurrencyDisplay(Transform& screen) {
    // The width comes from the size fitter. With the pivot at the top left, the row grows to the
    // right as the amounts get longer and its corner stays 32 in and 42 down.
    RectTransform& row = Node(scene, screen, "CurrencyContainer", {0, 1}, {10, 100}, {32, -42});
    row.SetPivot({0, 1});
    row.SetAnchoredPosition({32, -42});
    HorizontalLayoutGroup& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    layout.Spacing = 16;
    layout.ChildAlignment = ETextAnchor::MIDDLE_LEFT;
    row.gameObject().AddComponent<ContentSizeFitter>();
    UI::CurrencyContainer& container = row.gameObject().AddComponent<UI::CurrencyContainer>();
    container.softCurrency = &Pill(row.transform(), "SoftCurrency", Icon(EIcon::COIN), Gold);
    container.hardCurrency = &Pill(row.transform(), "HardCurrency", Icon(EIcon::GEM), GemBlue);
    return container;
  }

 private:
  // Returns the amount's text, which the caller hands to the CurrencyContainer. Sizes run from the
  // inside out: the amount fits its digits, the pill fits icon plus amount, and the row fits its
  // pills, so a longer number widens everything without a fixed width. The radius of 48 is half
  // the height of 96, which makes the ends round.
  Text& Pill(Transform& row, const std::string& name, std::shared_ptr<Sprite> icon,
             Color iconColor) {
    RectTransform& pill = Node(scene, row, name, {0.5f, 0.5f}, {10, 96});
    pill.gameObject().AddComponent<Image>(Round(48), Glass);
    HorizontalLayoutGroup& layout = pill.gameObject().AddComponent<HorizontalLayoutGroup>();
    layout.Padding = {12, 34, 0, 0};
    layout.Spacing = 12;
    layout.ChildAlignment = ETextAnchor::MIDDLE_LEFT;
    pill.gameObject().AddComponent<ContentSizeFitter>();
    // Made before the amount, because the layout group places children in the order they are
    // created: icon left, number right.
    Picture(pill.transform(), name + " Icon", std::move(icon), {0.5f, 0.5f}, {74, 74}, {},
            iconColor);
    RectTransform& amount = Node(scene, pill.transform(), name + " Amount", {0.5f, 0.5f}, {10, 80});
    Text& text = amount.gameObject().AddComponent<Text>("0", 54, Color::White());
    text.Alignment = ETextAnchor::MIDDLE_LEFT;
    text.OutlineWidth = 3;
    text.OutlineColor = TextOutline;
    amount.gameObject().AddComponent<ContentSizeFitter>();
    return text;
  }

  // One slot per EGameIcon, empty until Icon fills it. The cache lasts as long as its Kit.
  std::shared_ptr<Sprite> gameIcons[screen_sprites::GameIconCount];
};
}  // namespace

::Camera& ui_build::PictureCamera(Scene& scene, std::string name, Vector3 position,
                                  Quaternion rotation, std::shared_ptr<RenderTexture> picture,
                                  float fieldOfView) {
  GameObject& object = scene.CreateObject(std::move(name));
  object.transform().SetPosition(position);
  object.transform().SetRotation(rotation);
  ::Camera& lens = object.AddComponent<::Camera>();
  // Read before the next line moves `picture` away; in the other order this would go through a
  // null pointer. A 256 by 320 texture gives 0.8.
  lens.Aspect = static_cast<float>(picture->Width()) / static_cast<float>(picture->Height());
  lens.TargetTexture = std::move(picture);
  lens.FieldOfView = fieldOfView;
  lens.NearClip = 0.5f;
  // Together with the near plane this limits the picture to what stands 0.5 to 9 units from the
  // lens, so scenery farther off stays out of it.
  lens.FarClip = 9;
  // Clearing to transparent instead of the sky leaves the picture empty around the model, so the
  // card's background shows through behind it.
  lens.ClearToSky = false;
  lens.ClearColor = Color::Clear();
  lens.Depth = -1;
  // Starts switched off, so nothing is filmed into the texture until something enables the camera.
  lens.SetEnabled(false);
  return lens;
}

UI::CurrencyContainer& ui_build::CurrencyDisplay(Scene& scene, Transform& screen) {
  // A Kit just for this call. What it builds belongs to the scene and stays after the Kit is gone;
  // only the icon cache is lost, which does not matter here because the caller brings or needs no
  // game icons.
  Kit kit(scene);
  return kit.CurrencyDisplay(screen);
}

Button& ui_build::RaisedButton(Scene& scene, Transform& parent, const std::string& name,
                               Vector2 anchor, Vector2 size, Vector2 position, Color color,
                               float radius) {
  Kit kit(scene);
  return kit.Raised<Button>(parent, name, anchor, size, position, color, radius);
}

Image& ui_build::Picture(Scene& scene, Transform& parent, std::string name,
                         std::shared_ptr<Sprite> sprite, Vector2 anchor, Vector2 size,
                         Vector2 position, Color color) {
  Kit kit(scene);
  return kit.Picture(parent, std::move(name), std::move(sprite), anchor, size, position, color);
}

Button& ui_build::RoundIconButton(Scene& scene, Transform& parent, const std::string& name,
                                  std::shared_ptr<Sprite> icon, Vector2 anchor, Vector2 position,
                                  float diameter) {
  Kit kit(scene);
  return kit.RoundIconButton(parent, name, std::move(icon), anchor, position, diameter);
}

namespace {

// The screen fills the canvas, whatever its size. The CanvasGroup goes on before the screen's own
// component, and BuildScreens later fetches it from the coach, popup and playercard screens, so it
// has to remain on the same object.
template <class Screen>
Screen& AddScreen(Scene& scene, Transform& canvas, const char* name) {
  RectTransform& panel = Fill(scene, canvas, name);
  panel.gameObject().AddComponent<CanvasGroup>();
  panel.gameObject().AddComponent<GraphicRaycaster>();
  return panel.gameObject().AddComponent<Screen>();
}

// --- Main menu -----------------------------------------------------------------------------------

/// A hint of the first game: its words on a dark plate filling `hint`, `indent` units in from its
/// left (room for an icon).
void BuildHint(Kit& kit, RectTransform& hint, const char* name, const char* words,
               float indent = 0) {
  // The plate lets taps through to what lies behind it, which for the tap hint is the tap area.
  // Sizes come from the hint's size delta, so the hint needs point anchors.
  Panel(kit.scene, hint.transform(), std::string(name) + " Plate", {0.5f, 0.5f}, hint.SizeDelta(),
        {}, Color(0.06f, 0.09f, 0.18f, 0.72f), 50)
      .gameObject()
      .GetComponent<Image>()
      ->SetRaycastTarget(false);
  // The text box gives up 60 plus the indent and moves right by half the indent, so the extra room
  // is all on the left. A hint 900 wide with an indent of 110 has a box of 730 that starts 140
  // from the left edge and ends 30 from the right.
  Text& text =
      kit.Bold(hint.transform(), name, words, 54, {0.5f, 0.5f},
               hint.SizeDelta() - Vector2{60 + indent, 20}, {indent / 2, 2}, Color::White(), 3);
  text.BestFit = true;
  text.MinFontSize = 34;
}

/// One upgrade card: icon, name, level and the price pill (the price label is drawn at twice its
/// font size, so the exact sizes 24 and 18 read well on a phone).
UI::UpgradeButton& BuildUpgradeButton(Kit& kit, Transform& root, const char* name,
                                      UI::EUpgradeType type, const char* title,
                                      std::shared_ptr<Sprite> icon, Color accent, float x) {
  // Anchored to the bottom of the upgrade row: 250 high and centred at 178, the card spans 53 to
  // 303 of the row's 310. At x = -248 and 248 two cards of 470 leave a gap of 26 between them.
  UI::UpgradeButton& button = kit.Raised<UI::UpgradeButton>(root, name, {0.5f, 0}, {470, 250},
                                                            {x, 178}, PanelWhite, 44, type);
  // The face stays white; the price pill carries the tint, so a maxed-out button greys its pill.
  Transform& t = button.transform();
  const std::string base = name;
  Image& disc =
      *Panel(kit.scene, t, base + " IconDisc", {0.5f, 0.5f}, {112, 112}, {-158, 44}, accent, 56)
           .gameObject()
           .GetComponent<Image>();
  disc.UseGradient = true;
  disc.BottomColor = Shade(accent, 0.2f);
  kit.Picture(disc.transform(), base + " Icon", std::move(icon), {0.5f, 0.5f}, {74, 74}, {});
  kit.Plain(t, base + " Title", title, 46, {0.5f, 0.5f}, {300, 56}, {50, 70}, Ink,
            ETextAnchor::MIDDLE_LEFT);
  kit.Plain(t, base + " LevelCaption", "LEVEL", 30, {0.5f, 0.5f}, {130, 44}, {-34, 20}, Muted,
            ETextAnchor::MIDDLE_LEFT);
  button.levelText = &kit.Plain(t, base + " Level", "1", 50, {0.5f, 0.5f}, {150, 60}, {108, 22},
                                Ink, ETextAnchor::MIDDLE_LEFT);

  RectTransform& pill =
      Panel(kit.scene, t, base + " Price", {0.5f, 0}, {424, 88}, {0, 64}, Tint(Green, 0.15f), 44);
  Image& pillImage = *pill.gameObject().GetComponent<Image>();
  pillImage.UseGradient = true;
  pillImage.BottomColor = Shade(Green, 0.08f);
  // Replaces the face that Raised had set as the button's graphic.
  button.TargetGraphic = &pillImage;
  kit.Picture(pill.transform(), base + " Coin", kit.Icon(EIcon::COIN), {0.5f, 0.5f}, {58, 58},
              {-150, 0}, Gold);
  // The scale of 2 enlarges the box along with the text: 150 by 40 covers 300 by 80 of the pill's
  // 424 by 88, and the outline of 1.5 is drawn 3 wide. Sizes on this node are therefore half of
  // what is seen.
  RectTransform& cost =
      Node(kit.scene, pill.transform(), base + " Cost", {0.5f, 0.5f}, {150, 40}, {24, 0});
  cost.transform().SetLocalScale({2, 2, 1});
  Text& costText =
      cost.gameObject().AddComponent<Text>("", UI::UpgradeButton::CostFontSize, Color::White());
  costText.OutlineWidth = 1.5f;
  costText.OutlineColor = Color(0.05f, 0.3f, 0.1f, 0.6f);
  button.costText = &costText;
  return button;
}

/// A round button at a side of the screen (`side` 0 left, 1 right) with an icon and a caption.
Button& BuildSideButton(Kit& kit, Transform& root, const char* name, std::shared_ptr<Sprite> icon,
                        const char* caption, Color color, float side) {
  // `side` is used as the horizontal anchor and also picks the sign of the offset, so the button
  // goes inwards from either edge. With its centre 104 in and a width of 136, it keeps 36 clear of
  // the edge. The radius of 68 is half the size, which makes it a circle.
  Button& button = kit.Raised<Button>(root, name, {side, 0.5f}, {136, 136},
                                      {side > 0.5f ? -104.0f : 104.0f, 110}, color, 68);
  kit.Picture(button.transform(), std::string(name) + " Icon", std::move(icon), {0.5f, 0.5f},
              {84, 84}, {0, 2});
  // Anchored to the button's bottom edge and 34 lower, so the caption hangs under the circle and
  // moves with it when pressed.
  kit.Bold(button.transform(), std::string(name) + " Caption", caption, 32, {0.5f, 0}, {200, 44},
           {0, -34}, Color::White(), 3);
  return button;
}

void BuildMainMenuCard(Kit& kit, Transform& root, UI::MainMenuUIController& menu,
                       GameController& controller) {
  RectTransform& card = Node(kit.scene, root, "playerCard", {0, 1}, {500, 150}, {32, -166});
  // Hung by its top left corner, level with the currency row's left edge. That row is 100 high
  // from 42 down, so it ends at 142 and the card starts 24 below it.
  card.SetPivot({0, 1});
  card.SetAnchoredPosition({32, -166});
  Image& face = card.gameObject().AddComponent<Image>(kit.Round(40), Glass);
  menu.playerCard = &card.gameObject().AddComponent<Button>();
  menu.playerCard->TargetGraphic = &face;
  Transform& t = card.transform();
  kit.Picture(t, "Avatar", kit.Disc(116), {0, 0.5f}, {116, 116}, {80, 0}, PanelWhite)
      .PreserveAspect = false;
  kit.Picture(t, "AvatarIcon", kit.Icon(EGameIcon::PLAYER), {0, 0.5f}, {84, 84}, {80, 2}, Blue);
  kit.Picture(t, "LevelBadge", kit.Disc(58), {0, 0.5f}, {58, 58}, {124, -40}, Gold).PreserveAspect =
      false;

  UI::Playercard& playercard = card.gameObject().AddComponent<UI::Playercard>();
  // Has the same place and size as the LevelBadge disc made just before, so the number is centred
  // on the badge. Move both together.
  playercard.PlayerLevel =
      &kit.Plain(t, "PlayerLevel", "1", 30, {0, 0.5f}, {58, 58}, {124, -40}, Ink);
  // The name runs from the BEST row's left edge to just short of the flag; the longest names
  // (twelve capitals) shrink to fit.
  playercard.PlayerName =
      &kit.Bold(t, "PlayerName", "", 40, {0, 0.5f}, {254, 52}, {293, 30}, Color::White(), 3);
  // Made before the flag, so it shows as a rim around it. It is 64 wide and centred 38 from the
  // right edge of a card 500 wide, so it starts at 430; the name's box ends at 293 + 127 = 420,
  // which leaves 10 between them.
  Panel(kit.scene, t, "FlagBorder", {1, 0.5f}, {64, 42}, {-38, 30}, PanelWhite, 6);
  playercard.Country =
      &Node(kit.scene, t, "Country", {1, 0.5f}, item_pictures::SmallFlagSize, {-38, 30})
           .gameObject()
           .AddComponent<RawImage>();
  playercard.Country->SetRaycastTarget(false);
  playercard.SmallFlag = true;
  playercard.PlayerName->Alignment = ETextAnchor::MIDDLE_LEFT;
  playercard.PlayerName->BestFit = true;
  // Lower than the 24 (60% of 40) that the label was built with.
  playercard.PlayerName->MinFontSize = 20;

  RectTransform& best = Node(kit.scene, t, "Best", {0, 0.5f}, {10, 48}, {166, -30});
  // With the pivot on the left, the row starts at 166, the same as the name's box (293 less half
  // of 254), and grows to the right from there.
  best.SetPivot({0, 0.5f});
  best.SetAnchoredPosition({166, -30});
  HorizontalLayoutGroup& row = best.gameObject().AddComponent<HorizontalLayoutGroup>();
  row.Spacing = 10;
  best.gameObject().AddComponent<ContentSizeFitter>();
  // Makes one word of the row, sized to its own text. The layout group puts the words side by side
  // in the order of the calls below, so the "m" follows the digits however many there are.
  const auto piece = [&](const char* name, const char* text, Color color) -> Text& {
    RectTransform& node = Node(kit.scene, best.transform(), name, {0.5f, 0.5f}, {10, 48});
    Text& label = node.gameObject().AddComponent<Text>(text, 32, color);
    node.gameObject().AddComponent<ContentSizeFitter>();
    return label;
  };
  piece("BestCaption", "BEST", Gold);
  playercard.TopDistance = &piece("TopDistance", "0", Color::White());
  piece("BestUnit", "m", Color(1, 1, 1, 0.7f));
  controller.mainMenuCard = &playercard;
}

void BuildMainMenu(Kit& kit, UI::MainMenuUIController& menu, GameController& controller,
                   TimedTap::ArrowController& arrow, const std::vector<TimedTap::TapZone>& zones) {
  Transform& root = menu.transform();

  // The tap area first, so everything placed on it later takes its own taps.
  RectTransform& area = Node(kit.scene, root, "perfectTapBtn", {0.5f, 0}, {1080, 820}, {0, 720});
  // Anchored across the full width, so a size delta of 0 in x means as wide as the screen; in y
  // both anchors are at the bottom and 820 is the real height. Centred at 720, the area spans 310
  // to 1130 and so begins right where the upgrade row, 310 high, ends.
  area.SetAnchors({0, 0}, {1, 0});
  area.SetSizeDelta({0, 820});
  area.SetAnchoredPosition({0, 720});
  // Practically invisible, but an Image has to be there for the area to receive taps.
  area.gameObject().AddComponent<Image>(nullptr, Color(1, 1, 1, 0.001f));
  menu.perfectTapBtn = &area.gameObject().AddComponent<Button>();
  // The bar and the prompt are children of this button, so the usual shrink on a press would make
  // them jump with every kick.
  menu.perfectTapBtn->PressedScale = 1;
  // What stands on the tap area is laid out for the full reference width and shrinks with a
  // narrower screen.
  RectTransform& row = Node(kit.scene, area.transform(), "TapAreaRow", {0.5f, 0}, {1080, 820});
  // Pivot at the bottom centre, so a narrower screen shrinks the row towards the middle of the
  // area's lower edge and it stays standing there.
  row.SetPivot({0.5f, 0});
  row.SetAnchoredPosition({0, 0});
  row.gameObject().AddComponent<WidthFit>();
  Transform& onArea = row.transform();
  // The bar and its caption stand between the upgrade cards and the footballer's feet (the camera
  // frames them 32% up the screen, 614 units on a 9:16 canvas).
  RectTransform& bar = Node(kit.scene, onArea, "TapBar", {0.5f, 0}, {900, 70}, {0, 70});
  // 36 larger than the bar each way, which shows as a border of 18 all round. It is made after the
  // bar, so the bar is attached to the same parent again to become the last child.
  RectTransform& frame =
      Panel(kit.scene, onArea, "TapBarFrame", {0.5f, 0}, {936, 106}, {0, 70}, Glass, 30);
  bar.transform().SetParent(&onArea, false);  // drawn over its frame
  UI::TapBarView& view = bar.gameObject().AddComponent<UI::TapBarView>();
  view.arrow = &arrow;
  view.zones = zones;
  Text& prompt = kit.Bold(onArea, "TapPrompt", "TAP TO KICK", 76, {0.5f, 0}, {900, 110}, {0, 192},
                          Color::White(), 6);
  // On a short canvas the footballer stands where the caption is: the caption goes above his
  // head, under the title. The camera frames him at a fixed share of the screen's height (feet
  // 32%, head 52.5% up), so on short canvases taller than 3:4 it stays midway in its gap.
  ShortScreenPlacement& shortScreen = area.gameObject().AddComponent<ShortScreenPlacement>();
  // The shares mark the middle of each gap: 0.16 is half of the 0.32 at which the feet stand, and
  // 0.7625 is halfway between the head at 0.525 and the top, (0.525 + 1) / 2. Bar and frame get
  // equal values so they stay together; the hint further down uses the prompt's, because it takes
  // the prompt's place.
  shortScreen.Add(bar, {0, 74}, 0.16f);
  shortScreen.Add(frame, {0, 74}, 0.16f);
  shortScreen.Add(*prompt.GetComponent<RectTransform>(), {0, 531}, 0.7625f);
  // Without a Tweens service the prompt just stands still. With it, the prompt swells by 7% in 0.7
  // s and shrinks back, and the loop count of -1 repeats this without end.
  if (Tweens* tweens = kit.scene.TryService<Tweens>())
    tweens->Scale(prompt.transform(), 1.07f, 0.7f)
        .SetEase(EEase::IN_OUT_SINE)
        .SetLoops(-1, ELoopType::YOYO);
  // The first game's hint stands where the prompt does, and in its place.
  RectTransform& hint = Node(kit.scene, onArea, "TapHint", {0.5f, 0}, {900, 130}, {0, 192});
  // The indent of 110 makes room for the hand: 96 wide and centred at 78, it covers 30 to 126, and
  // the words start at 140.
  BuildHint(kit, hint, "TapHintText", "Tap when the arrow is on red", 110);
  // The hand at the plate's left taps down towards the bar.
  Image& hand = kit.Picture(hint.transform(), "TapHintHand", kit.Icon(EGameIcon::HAND), {0, 0.5f},
                            {96, 96}, {78, 6});
  hand.transform().SetLocalRotation(Quaternion::Euler(0, 0, 180));
  // The target is worked out from the hand's present height, so this has to come after the hand is
  // placed. It dips 14 units and comes back, 0.45 s each way.
  if (Tweens* tweens = kit.scene.TryService<Tweens>())
    tweens->LocalMoveY(hand.transform(), hand.transform().LocalPosition().y - 14, 0.45f)
        .SetEase(EEase::IN_OUT_SINE)
        .SetLoops(-1, ELoopType::YOYO);
  shortScreen.Add(hint, {0, 531}, 0.7625f, 0.78f);  // between the side buttons
  // Shared between two screens: the tap hint and the prompt are set here, the steer hint in
  // BuildInGame, which reaches this object through controller.hints. BuildMainMenu must therefore
  // run before BuildInGame.
  UI::FirstGameHints& hints = root.gameObject().AddComponent<UI::FirstGameHints>();
  controller.hints = &hints;
  hints.tapHint = &hint.gameObject();
  hints.tapPrompt = &prompt;

  kit.CurrencyDisplay(root);
  menu.Settings = &kit.RoundIconButton(root, "Settings", kit.Icon(EIcon::GEAR), {1, 1}, {-92, -92});
  BuildMainMenuCard(kit, root, menu, controller);
  BuildBoardButton(kit.scene, root, menu);
  Text& title = kit.Bold(root, "Title", "LONGSHOT", 136, {0.5f, 1}, {1000, 170}, {0, -430},
                         Color::White(), 8);
  // As wide as the screen less its margins: a narrow screen shrinks the word.
  RectTransform& titleBox = *title.GetComponent<RectTransform>();
  titleBox.SetAnchors({0, 1}, {1, 1});
  // With anchors at both sides the size delta is added to the screen's width, so a negative value
  // takes off one margin on each side.
  titleBox.SetSizeDelta({-2 * ScreenMargin, 170});
  titleBox.SetAnchoredPosition({0, -430});
  title.BestFit = true;
  title.MinFontSize = 90;
  title.OutlineColor = Ink;
  title.ShadowOffset = {0, -10};

  menu.clothing = &BuildSideButton(kit, root, "clothing", kit.Icon(EGameIcon::KIT), "KIT", Blue, 0);
  menu.football =
      &BuildSideButton(kit, root, "football", kit.Icon(EGameIcon::BALL), "BALL", Purple, 1);

  // The upgrade cards, with their margins, as one row that shrinks with a narrower screen.
  RectTransform& upgrades = Node(kit.scene, root, "UpgradeRow", {0.5f, 0}, {1080, 310});
  // Pivot at the bottom centre, so the cards shrink towards the screen's lower edge and do not
  // lift off it.
  upgrades.SetPivot({0.5f, 0});
  upgrades.SetAnchoredPosition({0, 0});
  upgrades.gameObject().AddComponent<WidthFit>();
  menu.buyPower =
      &BuildUpgradeButton(kit, upgrades.transform(), "buyPower", UI::EUpgradeType::POWER, "POWER",
                          kit.Icon(EGameIcon::POWER), Orange, -248);
  menu.buyBounce =
      &BuildUpgradeButton(kit, upgrades.transform(), "buyBounce", UI::EUpgradeType::BOUNCE,
                          "BOUNCE", kit.Icon(EGameIcon::BOUNCE), Blue, 248);
}

// --- In-game bar and game over -------------------------------------------------------------------

void BuildInGame(Kit& kit, UI::InGameUIController& screen, UI::FirstGameHints& hints) {
  // Takes the hints object that BuildMainMenu made and adds the steer hint to it.
  Transform& root = screen.transform();
  // Above the road ahead, clear of the ball the camera follows and of the goals it flies to.
  RectTransform& hint = Node(kit.scene, root, "SteerHint", {0.5f, 1}, {900, 130}, {0, -560});
  BuildHint(kit, hint, "SteerHintText", "Drag to steer into a goal: x2 and gems");
  Image& hand = kit.Picture(hint.transform(), "SteerHintHand", kit.Icon(EGameIcon::HAND), {0.5f, 0},
                            {100, 100}, {-200, -70});
  // The hand starts 200 left of the hint's middle and the target is 200 right of it, so it sweeps
  // 400 units and back, 1.2 s each way, to show the drag. A new start position needs a new target
  // to keep the sweep even.
  if (Tweens* tweens = kit.scene.TryService<Tweens>())
    tweens->LocalMoveX(hand.transform(), 200, 1.2f)
        .SetEase(EEase::IN_OUT_SINE)
        .SetLoops(-1, ELoopType::YOYO);
  // Hidden from the start; FirstGameHints holds the pointer through which it can be shown.
  hint.gameObject().SetActive(false);
  hints.steerHint = &hint.gameObject();

  kit.CurrencyDisplay(root);
  screen.Settings =
      &kit.RoundIconButton(root, "Settings", kit.Icon(EGameIcon::PAUSE), {1, 1}, {-92, -92});
  Text& distance = kit.Bold(root, "LiveDistance", "0 m", 112, {0.5f, 0}, {700, 140}, {0, 250},
                            Color::White(), 7);
  distance.OutlineColor = Ink;
  root.gameObject().AddComponent<UI::LiveDistanceLabel>().label = &distance;
}

// The result card is 540 wide and centred 302 from the right, so on the 966-unit canvas it begins
// at 394, which is 22 clear of the coach card's end at 372. A wider card or a larger offset uses
// up that space.
void BuildGameOver(Kit& kit, UI::GameOverUIController& screen, Parabola::Ball& ball) {
  Transform& root = screen.transform();
  kit.CurrencyDisplay(root);
  screen.Settings =
      &kit.RoundIconButton(root, "Settings", kit.Icon(EIcon::GEAR), {1, 1}, {-92, -92});

  // The result stands right of the coach card, which grows back to its place when the ball stops.
  // Right of the coach card on the narrowest canvases too (9:20: 966 units, the card ends at 372).
  RectTransform& card = kit.Card(root, "ResultCard", {1, 1}, {540, 560}, {-302, -565});
  UI::ShotResultView& view = card.gameObject().AddComponent<UI::ShotResultView>();
  view.title = &kit.Ribbon(card, "ResultRibbon", "NICE SHOT!", Green);
  Transform& t = card.transform();
  view.distanceCaption =
      &kit.Plain(t, "DistanceCaption", "DISTANCE", 34, {0.5f, 0.5f}, {480, 46}, {0, 70}, Muted);
  view.captionColor = Muted;
  view.newBestColor = Color::FromHex(0xD97706);
  view.distance = &kit.Plain(t, "Distance", "0 m", 100, {0.5f, 0.5f}, {490, 116}, {0, -5}, Ink);
  view.distance->BestFit = true;
  view.distance->MinFontSize = 60;
  RectTransform& reward = Panel(kit.scene, t, "RewardPill", {0.5f, 0.5f}, {400, 92}, {0, -125},
                                Color::FromHex(0xFFF1CC), 46);
  kit.Picture(reward.transform(), "RewardCoin", kit.Icon(EIcon::COIN), {0.5f, 0.5f}, {64, 64},
              {-140, 0}, Gold);
  view.reward = &kit.Plain(reward.transform(), "Reward", "+0", 58, {0.5f, 0.5f}, {280, 80}, {26, 0},
                           Color::FromHex(0xB7791F));
  view.rewardParts =
      &kit.Plain(t, "RewardParts", "", 30, {0.5f, 0.5f}, {490, 44}, {0, -218}, Muted);
  // The capture refers to the component itself and not to this function's local name, so it
  // remains valid after the function returns, for as long as the card exists. Refreshing at the
  // start of the opening fills in the shot's numbers in place of the texts given above.
  screen.OnStartOpeningScreen.AddListener([&view] { view.Refresh(); });

  Button& doubled = LabelButton(kit.scene, root, "Scorex2", "x2 REWARD", {0.5f, 0}, {620, 150},
                                {0, 570}, Purple, 60);
  kit.Picture(doubled.transform(), "Scorex2 Icon", kit.Icon(EIcon::PLAY), {0, 0.5f}, {64, 64},
              {70, 2});
  // Not offered by default: the button is built inactive and has to be activated for a shot.
  doubled.gameObject().SetActive(false);
  screen.Scorex2 = &doubled.gameObject().AddComponent<UI::RewardedVideoAdButton>();
  // The card is refreshed again when the reward is doubled, since it may already be open with the
  // single amount.
  ball.OnRewardDoubled.AddListener([&view] { view.Refresh(); });
  screen.retry =
      &LabelButton(kit.scene, root, "retry", "COLLECT", {0.5f, 0}, {700, 200}, {0, 330}, Green, 84);
  // Under the result card once a record has its rank: the way to the board.
  screen.boardLink =
      &LabelButton(kit.scene, t, "boardLink", "", {0.5f, 0}, {540, 96}, {0, -66}, Blue, 36);
  // LabelButton returns the button and not its text, so the label is found by the name LabelButton
  // gives it. The result of Find is used unchecked: renaming the button or the suffix breaks this
  // line.
  screen.boardLinkText =
      screen.boardLink->transform().Find("boardLink Label")->gameObject().GetComponent<Text>();
  screen.boardLinkText->BestFit = true;
  screen.boardLinkText->MinFontSize = 22;
}

// --- Coach card, tap popups and the coaches' cameras ---------------------------------------------

/// Films each coach model into its own render texture and gives every coach its card background.
UI::CoachPictureCameras& BuildCoachCameras(Kit& kit, GameController& controller, Transform& ui) {
  UI::CoachPictureCameras& cameras =
      kit.scene.CreateObject("CoachPictureCameras", &ui).AddComponent<UI::CoachPictureCameras>();
  // Coach i belongs to CoachAnimators[i], so both lists must keep the same order. Where the
  // animator list is shorter or has a null entry, the camera goes to a fallback stage at x = -400
  // - 10 * i, for example -420 for the coach with index 2.
  for (std::size_t i = 0; i < controller.Model->Coaches.size(); ++i) {
    const std::shared_ptr<Coach>& coach = controller.Model->Coaches[i];
    // Both textures are stored on the model's coach, where other screens find them. The
    // first-coach popup reads them while it is being built, so the cameras have to be made before
    // it.
    coach->Texture = screen_sprites::CoachBackground(coach->Look.Primary, coach->Look.Secondary);
    coach->renderTexture = std::make_shared<RenderTexture>(256, 320);
    // The coach stands on its own stage; the camera faces it from the front, close enough that
    // nothing of the road comes into view.
    const Vector3 stage = i < controller.CoachAnimators.size() && controller.CoachAnimators[i]
                              ? controller.CoachAnimators[i]->transform().Position()
                              : Vector3{-400.0f - 10.0f * static_cast<float>(i), 0, 0};
    ::Camera& lens =
        ui_build::PictureCamera(kit.scene, coach->Name + " Camera", stage + Vector3{0, 1.12f, 4.4f},
                                Quaternion::Euler(2, 180, 0), coach->renderTexture, 32);
    // The pair tells the component which camera films which coach; the cameras were created
    // switched off.
    cameras.cameras.push_back({coach, &lens});
  }
  return cameras;
}

void BuildCoachCard(Kit& kit, UI::CoachUIController& screen) {
  Transform& root = screen.transform();
  screen.gameLoopPosition =
      &Node(kit.scene, root, "gameLoopPosition", {0, 1}, {10, 10}, {116, -340});
  RectTransform& holder = Node(kit.scene, root, "imageHolder", {0, 1}, {600, 800}, {222, -565});
  // The scale is on the holder, which carries both faces, so the card changes size as one piece
  // and the children keep their layout of 600 by 800.
  holder.transform().SetLocalScale(
      {UI::CoachUIController::BigScale, UI::CoachUIController::BigScale, 1});
  screen.imageHolder = &holder;

  RectTransform& big = Fill(kit.scene, holder.transform(), "BigFace");
  screen.bigFace = &big.gameObject().AddComponent<CanvasGroup>();
  Panel(kit.scene, big.transform(), "BigShadow", {0.5f, 0.5f}, {612, 812}, {0, -18},
        Color(0, 0, 0, 0.3f), 80);
  RectTransform& bgBig = Fill(kit.scene, big.transform(), "bgBig");
  screen.bgBig = &bgBig.gameObject().AddComponent<RawImage>();
  screen.rawBig = &Node(kit.scene, big.transform(), "rawBig", {0.5f, 0.5f}, {560, 700}, {0, 30})
                       .gameObject()
                       .AddComponent<RawImage>();
  RectTransform& plate = Panel(kit.scene, big.transform(), "CoachPlate", {0.5f, 0}, {420, 110},
                               {0, 40}, Color(0, 0, 0, 0.45f), 55);
  kit.Bold(plate.transform(), "CoachPlateLabel", "COACH", 64, {0.5f, 0.5f}, {420, 100}, {0, 2},
           Gold, 4);

  RectTransform& small = Fill(kit.scene, holder.transform(), "SmallFace");
  CanvasGroup& smallGroup = small.gameObject().AddComponent<CanvasGroup>();
  // Big and small face lie on top of each other in the same holder. The small one starts
  // transparent, so the card opens with its big face; the controller has both groups to fade
  // between them.
  smallGroup.SetAlpha(0);
  screen.smallFace = &smallGroup;
  RectTransform& bgSmall = Fill(kit.scene, small.transform(), "bgSmall");
  screen.bgSmall = &bgSmall.gameObject().AddComponent<RawImage>();
  // A close-up of head and shoulders: the small card reads as a portrait.
  RawImage& rawSmall =
      Node(kit.scene, small.transform(), "rawSmall", {0.5f, 0.5f}, {600, 760}, {0, -20})
          .gameObject()
          .AddComponent<RawImage>();
  // Shows a part of the texture: from 0.18 to 0.82 across and from 0.42 to 0.98 up, which cuts off
  // the lower body. The big face shows the whole picture of the same coach.
  rawSmall.UVRect = {0.18f, 0.42f, 0.64f, 0.56f};
  screen.rawSmall = &rawSmall;
  // Until a coach is chosen the card is an empty one: a plain card and no one on it.
  const std::shared_ptr<Texture> empty =
      screen_sprites::CoachBackground(Color::FromHex(0x8A96A8), Color::FromHex(0x5B667A));
  // One fully transparent texel, stretched over the whole picture: the image is there but only the
  // background can be seen.
  const auto nobody = std::make_shared<Texture>(1, 1, Color(0, 0, 0, 0));
  for (RawImage* background : {screen.bgBig, screen.bgSmall}) background->SetTexture(empty);
  for (RawImage* picture : {screen.rawBig, screen.rawSmall}) picture->SetTexture(nobody);
}

/// The tap feedback: the holder the words fly from (right of the big coach card), the marker they
/// fly up to, and the template each message is copied from.
void BuildTapPopups(Kit& kit, UI::CoachUIController& screen, Transform& ui) {
  Transform& root = screen.transform();
  UI::UIController& popups =
      kit.scene.CreateObject("UIController", &ui).AddComponent<UI::UIController>();
  // Two markers without size, of which just the position counts. The second is 180 units above the
  // first (-380 against -560), and that is the way a message travels.
  popups.timedTapPopupHolder =
      &Node(kit.scene, root, "timedTapPopupHolder", {0, 1}, {0, 0}, {670, -560});
  popups.timedTapPopupEndPos =
      &Node(kit.scene, root, "timedTapPopupEndPos", {0, 1}, {0, 0}, {670, -380});
  // Called for each message, long after this function has returned, so it captures nothing and
  // takes the scene as its argument. The new object has no parent yet, and its text is empty; both
  // are left to the caller. The component's text pointer is set here so that each copy points to
  // its own label.
  popups.timedTapPopup = [](Scene& scene) -> GameObject& {
    GameObject& object = scene.CreateObject("timedTapPopup");
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta({620, 200});
    Text& text = object.AddComponent<Text>("", 88, Color::White());
    text.WordWrap = true;
    text.OutlineWidth = 7;
    text.OutlineColor = Ink;
    text.Shadow = true;
    text.ShadowOffset = {0, -8};
    object.AddComponent<UI::timedTapPopup>().text = &text;
    return object;
  };
}

// --- Settings and the first-coach popup ----------------------------------------------------------

Button& BuildSwitchRow(Kit& kit, Transform& panel, const char* name, const char* caption,
                       std::shared_ptr<Sprite> icon, Color accent, float y) {
  // Returns the small switch at the right and not the row, so the controller listens to and
  // redraws one button. The switch carries the plain `name`, while the parts around it have
  // suffixes.
  const std::string base = name;
  RectTransform& row = Node(kit.scene, panel, base + " Row", {0.5f, 0.5f}, {740, 130}, {0, y});
  RectTransform& back = Panel(kit.scene, row.transform(), base + " RowBack", {0.5f, 0.5f},
                              {740, 124}, {}, Color::FromHex(0xEEF2F8), 36);
  Image& disc = *Panel(kit.scene, row.transform(), base + " IconDisc", {0, 0.5f}, {92, 92}, {70, 0},
                       accent, 46)
                     .gameObject()
                     .GetComponent<Image>();
  kit.Picture(disc.transform(), base + " Icon", std::move(icon), {0.5f, 0.5f}, {62, 62}, {});
  kit.Plain(row.transform(), base + " Caption", caption, 46, {0, 0.5f}, {380, 60}, {325, 0}, Ink,
            ETextAnchor::MIDDLE_LEFT);
  RectTransform& toggle = Node(kit.scene, row.transform(), name, {1, 0.5f}, {150, 84}, {-100, 0});
  // Built showing the "on" picture; the "off" one is handed to the screen in BuildSettings, which
  // makes changing it the controller's work.
  toggle.gameObject().AddComponent<Image>(kit.Toggle(true));
  Button& button = toggle.gameObject().AddComponent<Button>();
  button.PressedScale = 0.92f;
  // The whole row is the switch: a tap on its label or icon flips it as a tap on the switch does.
  Button& rowButton = row.gameObject().AddComponent<Button>();
  rowButton.TargetGraphic = back.gameObject().GetComponent<Image>();
  rowButton.PressedScale = 1;
  // Passes the tap on to the switch, so whatever listens there runs the same way and nothing needs
  // to be registered twice. A Handle is captured instead of a reference, so if the switch is gone
  // the tap does nothing.
  rowButton.AddListener([target = Handle<Button>(&button)] {
    if (Button* toggle = target.Get()) toggle->Click();
  });
  return button;
}

void BuildSettings(Kit& kit, UI::SettingsMenuUIController& screen) {
  Transform& root = screen.transform();
  // Made before the holder, so it is drawn behind it, and outside the holder, so it stays in place
  // and fades while the panel slides.
  screen.fadeBG = &kit.Backdrop(root, "fadeBG");
  RectTransform& holder = Node(kit.scene, root, "SettingsHolder", {0.5f, 0.5f}, {860, 1040}, {});
  screen.SettingsHolder = &holder;
  RectTransform& card =
      kit.Card(holder.transform(), "SettingsPanel", {0.5f, 0.5f}, {860, 1040}, {});
  kit.Ribbon(card, "SettingsRibbon", "SETTINGS", Blue);
  Transform& t = card.transform();
  // The rows are 145 apart (270, 125, -20) and their backs 124 high, which leaves 21 between them.
  // A further row at this spacing would run into the player ID below.
  screen.Music = &BuildSwitchRow(kit, t, "Music", "Music", kit.Icon(EIcon::MUSIC), Purple, 270);
  screen.SoundEffects =
      &BuildSwitchRow(kit, t, "SoundEffects", "Sound effects", kit.Icon(EIcon::SOUND), Orange, 125);
  screen.Haptics =
      &BuildSwitchRow(kit, t, "Haptics", "Haptics", kit.Icon(EIcon::VIBRATION), Green, -20);
  // One "off" sprite serves the three switches.
  screen.MusicOffSpr = screen.SoundEffectsOffSpr = screen.HapticsOffSpr = kit.Toggle(false);
  screen.backendCaption =
      &kit.Plain(t, "backendCaption", "PLAYER ID", 30, {0.5f, 0.5f}, {700, 40}, {0, -112}, Muted);
  screen.backendID = &kit.Plain(t, "backendID", "", 38, {0.5f, 0.5f}, {760, 50}, {0, -152}, Ink);
  screen.backendID->BestFit = true;
  screen.backToMain = &LabelButton(kit.scene, t, "backToMain", "MAIN MENU", {0.5f, 0}, {620, 124},
                                   {0, 234}, Orange, 56);
  kit.Picture(screen.backToMain->transform(), "backToMain Icon", kit.Icon(EGameIcon::HOME),
              {0, 0.5f}, {60, 60}, {64, 2});
  screen.Close =
      &LabelButton(kit.scene, t, "Close", "CONTINUE", {0.5f, 0}, {620, 124}, {0, 90}, Green, 56);
  // Parks the panel at its hidden height, card and shadow together, until the screen opens. This
  // is done on the holder, since the card alone would leave its shadow in view.
  holder.transform().SetLocalPosition({0, UI::SettingsMenuUIController::HiddenHeight, 0});
}

Button& BuildCoachButton(Kit& kit, Transform& parent, const std::shared_ptr<Coach>* coach,
                         const char* name, Vector2 at) {
  RectTransform& root = Node(kit.scene, parent, name, {0.5f, 0.5f}, {340, 370}, at);
  // `coach` is null when no coach has this name; the button is then still made, with its name but
  // without pictures. The textures are read once, now, so they must have been set on the coach
  // before.
  RawImage& background =
      root.gameObject().AddComponent<RawImage>(coach ? (*coach)->Texture : nullptr);
  Button& button = root.gameObject().AddComponent<Button>();
  button.TargetGraphic = &background;
  RawImage& picture = Node(kit.scene, root.transform(), std::string(name) + " Picture",
                           {0.5f, 0.5f}, {290, 362}, {0, 14})
                          .gameObject()
                          .AddComponent<RawImage>(coach ? (*coach)->renderTexture : nullptr);
  // Lets taps through to the background, which is the button's graphic.
  picture.SetRaycastTarget(false);
  kit.Bold(root.transform(), std::string(name) + " Name", name, 48, {0.5f, 0}, {330, 60}, {0, 40},
           Color::White(), 4);
  return button;
}

void BuildFirstCoachPopup(Kit& kit, UI::PopupUIController& screen, GameController& controller) {
  Transform& root = screen.transform();
  screen.fadeBG = &kit.Backdrop(root, "fadeBG");
  RectTransform& holder = Node(kit.scene, root, "popupolder", {0.5f, 0.5f}, {920, 1300}, {});
  screen.popupolder = &holder;
  RectTransform& card = kit.Card(holder.transform(), "PopupPanel", {0.5f, 0.5f}, {920, 1300}, {});
  screen.title = &kit.Ribbon(card, "PopupRibbon", "", Blue, 140);
  Transform& t = card.transform();
  screen.description =
      &kit.Plain(t, "description", "", 38, {0.5f, 1}, {820, 100}, {0, -225}, Muted);
  screen.description->WordWrap = true;
  RectTransform& grid = Node(kit.scene, t, "coachSelectHolder", {0.5f, 0.5f}, {760, 760}, {0, -40});
  screen.coachSelectHolder = &grid.gameObject();
  // Returns the address of the list's own entry, or null if the name is not found. The loop
  // variable has to be a reference: with a copy, the address would be dead on return. The result
  // is used at once, so a later change to the list does no harm.
  const auto coach = [&](const char* name) -> const std::shared_ptr<Coach>* {
    for (const auto& c : controller.Model->Coaches)
      if (c->Name == name) return &c;
    return nullptr;
  };
  // A grid of two by two: with buttons of 340 by 370 and centres at 185 and 195 from the middle,
  // the gaps are 30 across and 20 down, and the whole takes 710 by 760 of the holder's 760 by 760.
  screen.Kelvaro =
      &BuildCoachButton(kit, grid.transform(), coach("Kelvaro"), "Kelvaro", {-185, 195});
  screen.Orrin = &BuildCoachButton(kit, grid.transform(), coach("Orrin"), "Orrin", {185, 195});
  screen.Tamsel = &BuildCoachButton(kit, grid.transform(), coach("Tamsel"), "Tamsel", {-185, -195});
  screen.Vesko = &BuildCoachButton(kit, grid.transform(), coach("Vesko"), "Vesko", {185, -195});
  screen.acceptButton =
      &LabelButton(kit.scene, t, "acceptButton", "Set", {0.5f, 0}, {520, 140}, {0, 110}, Green, 64);
  // The popup stays up while it slides away (1 s) and its backdrop fades (0.5 s).
  screen.SetAnimTimes(0, 1.5f);
  // Card and shadow wait at the hidden height inside the holder, as in the settings; the backdrop
  // stays where it is.
  holder.transform().SetLocalPosition({0, UI::PopupUIController::HiddenHeight, 0});
}

/// The markers that drop onto the spot where the ball stops: distance and reward.
void BuildMarkers(Kit& kit, Transform& canvas, Parabola::Ball& ball) {
  // Makes two objects: an anchor in the world, outside the canvas, and a label on the canvas that
  // follows it 0.6 above. The ball gets the anchor's transform to move and the label to write to,
  // so it need not know about the canvas. The label is a WorldLabel, returned as the Text it
  // derives from.
  const auto marker = [&](const char* name, Color color) -> std::pair<Transform*, Text*> {
    GameObject& anchor = kit.scene.CreateObject(name);
    RectTransform& rect = Node(kit.scene, canvas, std::string(name) + " Label", {0, 0}, {520, 120});
    WorldLabel& label = rect.gameObject().AddComponent<WorldLabel>("", 68, color);
    label.Follow = &anchor;
    label.Offset = {0, 0.6f, 0};
    label.ReferenceDistance = 12;
    label.OutlineWidth = 5;
    label.OutlineColor = Ink;
    return {&anchor.transform(), &label};
  };
  auto [distance, distanceText] = marker("DistanceMarker", Color::White());
  auto [reward, rewardText] = marker("CurrencyRewardMarker", Gold);
  ball.DistanceMarker = distance;
  ball.CurrencyRewardMarker = reward;
  ball.DistanceMarkerText = distanceText;
  ball.CurrencyRewardMarkerText = rewardText;
}

}  // namespace

void BuildScreens(Scene& scene, GameController& controller, GameSceneRefs& refs,
                  TimedTap::ArrowController& arrow, const std::vector<TimedTap::TapZone>& zones,
                  Parabola::Ball& ball) {
  // One Kit for the build, so an icon asked for by several of the screens below is made once.
  Kit kit(scene);
  Canvas& canvas = Canvas::Create(scene, "Canvas", 0, 0.5f);
  controller.scaler = canvas.GetComponent<CanvasScaler>();
  Transform& ui = canvas.transform();

  // The world markers lie under every screen; the screens follow in drawing order, so the
  // popups come last and cover the rest. The main menu's currency display is made first: it is
  // the one that takes a flash request when several are on screen.
  BuildMarkers(kit, ui, ball);
  // The screens are created empty here, before any of them is filled. Their order on the canvas
  // depends on these calls alone, and the Build calls further down can be ordered by what they
  // need from each other.
  controller.MainMenuUIController =
      &AddScreen<UI::MainMenuUIController>(scene, ui, "MainMenuUIController");
  controller.InGameUIController =
      &AddScreen<UI::InGameUIController>(scene, ui, "InGameUIController");
  controller.GameOverUIController =
      &AddScreen<UI::GameOverUIController>(scene, ui, "GameOverUIController");
  controller.PlayercardMenuUIController =
      &AddScreen<UI::PlayercardMenuUIController>(scene, ui, "PlayercardMenuUIController");
  controller.FootballMenuUIController =
      &AddScreen<UI::FootballMenuUIController>(scene, ui, "FootballMenuUIController");
  controller.characterMenuUIController =
      &AddScreen<UI::CharacterMenuUIController>(scene, ui, "CharacterMenuUIController");
  controller.CoachUIController = &AddScreen<UI::CoachUIController>(scene, ui, "CoachUIController");
  controller.BoardUIController = &AddScreen<UI::BoardUIController>(scene, ui, "BoardUIController");
  controller.SettingsMenuUIController =
      &AddScreen<UI::SettingsMenuUIController>(scene, ui, "SettingsMenuUIController");
  controller.BuyItemPopupUICOntroller =
      &AddScreen<UI::ItemBuyPopupMenuUIController>(scene, ui, "BuyItemPopupUIController");
  controller.PopupUIController = &AddScreen<UI::PopupUIController>(scene, ui, "PopupUIController");
  // In the order the controller initialises them.
  refs.Screens = {controller.PopupUIController,          controller.CoachUIController,
                  controller.PlayercardMenuUIController, controller.MainMenuUIController,
                  controller.InGameUIController,         controller.FootballMenuUIController,
                  controller.characterMenuUIController,  controller.GameOverUIController,
                  controller.SettingsMenuUIController,   controller.BuyItemPopupUICOntroller,
                  controller.BoardUIController};

  // Comes first because it gives the coaches their textures, which BuildFirstCoachPopup reads.
  UI::CoachPictureCameras& cameras = BuildCoachCameras(kit, controller, ui);
  BuildMainMenu(kit, *controller.MainMenuUIController, controller, arrow, zones);
  // Dereferences controller.hints, which BuildMainMenu has just set.
  BuildInGame(kit, *controller.InGameUIController, *controller.hints);
  BuildGameOver(kit, *controller.GameOverUIController, ball);
  BuildCoachCard(kit, *controller.CoachUIController);
  BuildTapPopups(kit, *controller.CoachUIController, ui);
  BuildSettings(kit, *controller.SettingsMenuUIController);
  BuildFirstCoachPopup(kit, *controller.PopupUIController, controller);
  BuildBuyPopup(scene, *controller.BuyItemPopupUICOntroller);
  BuildCharacterMenu(scene, *controller.characterMenuUIController);
  BuildFootballMenu(scene, *controller.FootballMenuUIController);
  BuildPlayercardMenu(scene, *controller.PlayercardMenuUIController, controller);
  BuildBoard(scene, *controller.BoardUIController);
  // Tells the camera component which groups and which picture to watch. The groups come from
  // AddScreen, but rawBig is set by BuildCoachCard, so this has to stay after the calls above;
  // earlier it would store whatever the field held before.
  cameras.coachCard = controller.CoachUIController->GetComponent<CanvasGroup>();
  cameras.cardPicture = controller.CoachUIController->rawBig;
  cameras.popup = controller.PopupUIController->GetComponent<CanvasGroup>();
  cameras.playercardMenu = controller.PlayercardMenuUIController->GetComponent<CanvasGroup>();
}
