/*
 * Each public function here returns a SceneTemplate, a lambda that builds one button tree in the
 * scene it is given, so nothing exists until a template runs. Every lambda starts from the same
 * card, hangs the picture and the name under it, and stores pointers to those parts in the button
 * component on the root. The four bought kinds share one recipe, which adds the padlock and the
 * cost row; the country and the coach have their own layouts.
 */
#include "content/item_button_templates.h"

#include <memory>
#include <string>

#include "content/palette.h"
#include "content/screen_builder.h"
#include "customisation/unlockable_body_button.h"
#include "customisation/unlockable_card_bg_button.h"
#include "customisation/unlockable_clothing_button.h"
#include "customisation/unlockable_coach_button.h"
#include "customisation/unlockable_country_button.h"
#include "customisation/unlockable_football_button.h"
#include "platform/ui.h"

using namespace Code::Game::UI;
using namespace ui_build;

namespace item_buttons {

namespace {

using namespace palette;

constexpr Color CardTop = Color::FromHex(0xFFFFFF);
constexpr Color CardBottom = Color::FromHex(0xE3E9F3);
constexpr Color Well = Color::FromHex(0xD5DEEB);  // behind the picture

// Yields null when the scene has no UISystem, so a template can still build its tree there, with
// images that have no sprite.
std::shared_ptr<Sprite> Sprites(Scene& scene, EIcon icon) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().Icon(icon) : nullptr;
}

/// The button's card: a rounded white face with a darker rim below, the Button on the root.
RectTransform& Card(Scene& scene, const char* name, Button*& button) {
  GameObject& root = scene.CreateObject(name);
  RectTransform& rect = root.AddComponent<RectTransform>();
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetSizeDelta(ButtonSize);
  // The rim is as large as the face but 8 units lower, and it is made first, so it shows only as a
  // strip under the face.
  Panel(scene, root.transform(), "Rim", {0.5f, 0.5f}, ButtonSize, {0, -8}, Color::FromHex(0x9AA8BD),
        34);
  RectTransform& face =
      Panel(scene, root.transform(), "Face", {0.5f, 0.5f}, ButtonSize, {}, CardTop, 34);
  Image& faceImage = *face.gameObject().GetComponent<Image>();
  faceImage.UseGradient = true;
  faceImage.BottomColor = CardBottom;
  button = &root.AddComponent<Button>();
  button->TargetGraphic = &faceImage;
  return rect;
}

/// The picture in its well.
RawImage& Picture(Scene& scene, Transform& card, Vector2 size, Vector2 position) {
  RectTransform& well =
      Panel(scene, card, "Well", {0.5f, 1}, size + Vector2{10, 10}, position, Well, 26);
  // The well and the picture stay out of raycasts so that they do not catch a tap meant for the
  // button's face behind them.
  well.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  RawImage& picture = Node(scene, well.transform(), "image", {0.5f, 0.5f}, size)
                          .gameObject()
                          .AddComponent<RawImage>();
  picture.SetRaycastTarget(false);
  return picture;
}

// The label is 246 units wide (270 less 24) and may shrink its type from 34 down to 22 to fit a
// long name; y is measured up from the card's bottom edge.
Text& Name(Scene& scene, Transform& card, float y) {
  Text& label = Node(scene, card, "name", {0.5f, 0}, {ButtonSize.x - 24, 46}, {0, y})
                    .gameObject()
                    .AddComponent<Text>("", 34, Ink);
  label.BestFit = true;
  label.MinFontSize = 22;
  return label;
}

/// The locked look of a bought item's button: its picture darkened under a white padlock (so it
/// reads as locked, not as a picture that failed), and the cost row.
template <class B>
void LockedLook(Scene& scene, B& item, Transform& card, RawImage& picture) {
  // The picture must be a direct child of its well, as Picture builds it, because the padlock is
  // hung on that parent. As a later sibling it lies over the picture and keeps its own white.
  Transform& well = *picture.transform().Parent();
  picture.SetColor(UnlockableItemButton::LockedPictureTint);
  item.lockImg = &Node(scene, well, "lockImg", {0.5f, 0.5f}, {96, 96})
                      .gameObject()
                      .AddComponent<Image>(Sprites(scene, EIcon::LOCK), Color::White());
  item.lockImg->PreserveAspect = true;
  item.lockImg->SetRaycastTarget(false);

  // The coin sits at the pill's left end and the price fills the rest: five digits (the dearest
  // items) stay clear of the coin.
  RectTransform& cost = Panel(scene, card, "costContainer", {0.5f, 0}, {200, 56}, {0, 40},
                              Color(0.1f, 0.14f, 0.25f, 0.85f), 28);
  cost.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  item.costContainer = &cost.gameObject();
  item.CurrencyImage = &Node(scene, cost.transform(), "CurrencyImage", {0, 0.5f}, {44, 44}, {34, 0})
                            .gameObject()
                            .AddComponent<Image>();
  item.CurrencyImage->PreserveAspect = true;
  item.CurrencyImage->SetRaycastTarget(false);
  item.SoftCurrencySpr = Sprites(scene, EIcon::COIN);
  item.HardCurrencySpr = Sprites(scene, EIcon::GEM);
  item.SoftCurrencyColor = Gold;
  item.HardCurrencyColor = GemBlue;
  item.CurrencyImage->SetSprite(item.SoftCurrencySpr);
  // The coin, centred at 34 and 44 wide, covers 12 to 56 of the 200-unit pill; the price, centred
  // at 100 + 25, covers 62 to 188.
  item.costText = &Node(scene, cost.transform(), "costText", {0.5f, 0.5f}, {126, 48}, {25, 0})
                       .gameObject()
                       .AddComponent<Text>("0", 34, Color::White());
  item.costText->BestFit = true;
  item.costText->MinFontSize = 24;
}

// The name pointer is captured as it is, so its text must outlive the template; the callers below
// pass string literals. B must have the fields that this and LockedLook fill in.
template <class B>
SceneTemplate BoughtItem(const char* name, Vector2 pictureSize) {
  return [name, pictureSize](Scene& scene) -> GameObject& {
    Button* button = nullptr;
    RectTransform& card = Card(scene, name, button);
    B& item = card.gameObject().AddComponent<B>();
    item.button = button;
    // Hangs 14 units below the card's top edge: a picture 220 tall is centred at -14 - 110 = -124.
    // Counted from the bottom, the cost row covers 12 to 68 and the name 73 to 119, so those two
    // do not overlap.
    item.image = &Picture(scene, card.transform(), pictureSize, {0, -14 - pictureSize.y / 2});
    item.name = &Name(scene, card.transform(), 96);
    LockedLook(scene, item, card.transform(), *item.image);
    return card.gameObject();
  };
}

}  // namespace

SceneTemplate BodyButton() {
  return BoughtItem<UnlockableBodyButton>("BodyButton", {PictureSize, PictureSize});
}
SceneTemplate ClothingButton() {
  return BoughtItem<UnlockableClothingButton>("ClothingButton", {PictureSize, PictureSize});
}
SceneTemplate FootballButton() {
  return BoughtItem<UnlockableFootballButton>("FootballButton", {PictureSize, PictureSize});
}
SceneTemplate CardBGButton() {
  return BoughtItem<UnlockableCardBGButton>("CardBGButton", {156, 221});
}

SceneTemplate CountryButton() {
  return [](Scene& scene) -> GameObject& {
    Button* button = nullptr;
    RectTransform& card = Card(scene, "CountryButton", button);
    UnlockableCountryButton& item = card.gameObject().AddComponent<UnlockableCountryButton>();
    item.button = button;
    item.image = &Picture(scene, card.transform(), {220, 132}, {0, -40 - 66});
    item.name = &Name(scene, card.transform(), 70);
    return card.gameObject();
  };
}

SceneTemplate CoachButton() {
  return [](Scene& scene) -> GameObject& {
    Button* button = nullptr;
    RectTransform& card = Card(scene, "CoachButton", button);
    UnlockableCoachButton& item = card.gameObject().AddComponent<UnlockableCoachButton>();
    item.button = button;
    item.image = &Picture(scene, card.transform(), {200, 250}, {0, -14 - 125});
    item.coachTex = &Node(scene, item.image->transform(), "coachTex", {0.5f, 0.5f}, {190, 238})
                         .gameObject()
                         .AddComponent<RawImage>();
    item.coachTex->SetRaycastTarget(false);
    item.name = &Name(scene, card.transform(), 36);
    // Coaches get no padlock or cost row here; this empty 10 x 10 label only gives costText
    // something to point at.
    item.costText = &Node(scene, card.transform(), "costText", {1, 1}, {10, 10}, {-20, -20})
                         .gameObject()
                         .AddComponent<Text>("", 20, Ink);
    return card.gameObject();
  };
}

}  // namespace item_buttons
