#include "content/playercard_menu_layout.h"

#include <memory>
#include <string>

#include "content/item_button_templates.h"
#include "content/palette.h"
#include "content/screen_builder.h"
#include "content/screen_sprites.h"
#include "content/short_screen_placement.h"
#include "content/width_fit.h"
#include "customisation/playercard.h"
#include "customisation/playercard_coach_card.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/ui.h"
#include "screens/share_button.h"

using namespace Code::Game;
using namespace ui_build;

namespace {

using namespace palette;

constexpr Vector2 PlayerCardSize{600, 850};
constexpr Vector2 CoachCardSize{400, 540};
constexpr Vector2 UpperCard{-220, 270};  // from the screen's centre (canvas units)
constexpr Vector2 LowerCard{70, -170};
constexpr Vector2 CarouselSize{1080, 700};
constexpr float CarouselHiddenY = -760;  // below the screen; opens to OpenCarouselY

/// Builds with the scene's sprite library when there is one (none in bare test scenes).
struct Art {
  Scene& scene;
  UISystem* ui;
  std::shared_ptr<Sprite> Round(float radius) const {
    return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
  }
  std::shared_ptr<Sprite> Disc(float diameter) const {
    return ui ? ui->Sprites().Circle(diameter) : nullptr;
  }
  std::shared_ptr<Sprite> Icon(EIcon icon) const { return ui ? ui->Sprites().Icon(icon) : nullptr; }
  std::shared_ptr<Sprite> Icon(screen_sprites::EGameIcon icon) const {
    return ui ? screen_sprites::Icon(ui->Atlas(), icon) : nullptr;
  }

  Image& Picture(Transform& parent, const std::string& name, std::shared_ptr<Sprite> sprite,
                 Vector2 anchor, Vector2 size, Vector2 position, Color color) const {
    Image& image = Node(scene, parent, name, anchor, size, position)
                       .gameObject()
                       .AddComponent<Image>(std::move(sprite), color);
    image.PreserveAspect = true;
    image.SetRaycastTarget(false);
    return image;
  }
  Text& Bold(Transform& parent, const std::string& name, std::string_view text, float size,
             Vector2 anchor, Vector2 box, Vector2 position, Color color = Color::White()) const {
    Text& label = Label(scene, parent, name, text, size, anchor, box, position, color);
    label.OutlineWidth = 4;
    label.OutlineColor = TextOutline;
    return label;
  }
  Text& Plain(Transform& parent, const std::string& name, std::string_view text, float size,
              Vector2 anchor, Vector2 box, Vector2 position, Color color,
              ETextAnchor alignment) const {
    Text& label = Node(scene, parent, name, anchor, box, position)
                      .gameObject()
                      .AddComponent<Text>(text, size, color);
    label.Alignment = alignment;
    FitToBox(label);
    return label;
  }
  /// A round glass button with a white icon.
  Button& RoundButton(Transform& parent, const std::string& name, std::shared_ptr<Sprite> icon,
                      Vector2 anchor, Vector2 position) const {
    RectTransform& rect = Node(scene, parent, name, anchor, {116, 116}, position);
    Image& face = rect.gameObject().AddComponent<Image>(Disc(116), Glass);
    Button& button = rect.gameObject().AddComponent<Button>();
    button.TargetGraphic = &face;
    Picture(rect.transform(), name + " Icon", std::move(icon), {0.5f, 0.5f}, {72, 72}, {},
            Color::White());
    return button;
  }
};

/// One record of the card: a caption on the left, the number and its unit on the right.
Text& Record(const Art& art, Transform& panel, const char* name, const char* caption,
             const char* unit, float y) {
  art.Plain(panel, std::string(name) + " Caption", caption, 38, {0, 0.5f}, {280, 60}, {170, y},
            Color(1, 1, 1, 0.78f), ETextAnchor::MIDDLE_LEFT);
  Text& value = art.Plain(panel, name, "0", 54, {1, 0.5f}, {240, 64}, {-190, y}, Color::White(),
                          ETextAnchor::MIDDLE_RIGHT);
  value.BestFit = true;
  value.MinFontSize = 30;
  art.Plain(panel, std::string(name) + " Unit", unit, 34, {1, 0.5f}, {60, 60}, {-40, y},
            Color(1, 1, 1, 0.7f), ETextAnchor::MIDDLE_LEFT);
  return value;
}

/// The big player card: its background, frame, flag, level badge, name, emblem and records.
UI::Playercard& BuildBigCard(const Art& art, Transform& parent, const GameController& controller) {
  Panel(art.scene, parent, "CardShadow", {0.5f, 0.5f}, PlayerCardSize + Vector2{14, 14}, {0, -16},
        Color(0, 0, 0, 0.3f), 40);
  // An opaque base, so a background picture with transparent parts never shows the game through.
  RectTransform& base = Panel(art.scene, parent, "CardBase", {0.5f, 0.5f}, PlayerCardSize, {},
                              Color::FromHex(0x2B4C7E), 30);
  Image& baseImage = *base.gameObject().GetComponent<Image>();
  baseImage.UseGradient = true;
  baseImage.BottomColor = Color::FromHex(0x142642);
  RectTransform& card = Fill(art.scene, parent, "BigPlayerCard");
  RawImage& background = card.gameObject().AddComponent<RawImage>(
      controller.Model->PlayercardBackgrounds.empty()
          ? nullptr
          : controller.Model->PlayercardBackgrounds.front()->Texture);
  background.SetRaycastTarget(true);
  UI::Playercard& playercard = card.gameObject().AddComponent<UI::Playercard>();
  Transform& t = card.transform();
  if (art.ui)
    art.Picture(t, "CardFrame", art.ui->Sprites().RoundedFrame(30, 10), {0.5f, 0.5f},
                PlayerCardSize, {}, Color(1, 1, 1, 0.85f))
        .PreserveAspect = false;

  Panel(art.scene, t, "FlagBorder", {0, 1}, {166, 106}, {118, -82}, Color::White(), 10);
  playercard.Country = &Node(art.scene, t, "Country", {0, 1}, {150, 90}, {118, -82})
                            .gameObject()
                            .AddComponent<RawImage>();
  playercard.Country->SetRaycastTarget(false);

  art.Picture(t, "LevelBadge", art.Disc(136), {1, 1}, {136, 136}, {-100, -90}, Gold)
      .PreserveAspect = false;
  art.Plain(t, "LevelCaption", "LEVEL", 24, {1, 1}, {120, 30}, {-100, -52}, Ink,
            ETextAnchor::MIDDLE_CENTER);
  playercard.PlayerLevel = &art.Plain(t, "PlayerLevel", "1", 56, {1, 1}, {120, 70}, {-100, -102},
                                      Ink, ETextAnchor::MIDDLE_CENTER);

  playercard.PlayerName =
      &art.Bold(t, "PlayerName", "", 68, {0.5f, 1}, {540, 90}, {0, -220}, Color::White());
  playercard.PlayerName->BestFit = true;
  playercard.PlayerName->MinFontSize = 36;
  // The footballer, filmed live between the name and the records (content/game_scene.cpp gives
  // the picture its camera).
  Node(art.scene, t, "Footballer", {0.5f, 0.5f}, PlayerCardFootballerSize, {0, 50})
      .gameObject()
      .AddComponent<RawImage>()
      .SetRaycastTarget(false);

  RectTransform& records = Panel(art.scene, t, "Records", {0.5f, 0}, {540, 330}, {0, 200},
                                 Color(0.04f, 0.07f, 0.15f, 0.62f), 30);
  records.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  Transform& r = records.transform();
  playercard.TopDistance = &Record(art, r, "TopDistance", "DISTANCE", "m", 112);
  playercard.TopHeight = &Record(art, r, "TopHeight", "HEIGHT", "m", 38);
  playercard.TopSpeed = &Record(art, r, "TopSpeed", "SPEED", "", -36);
  playercard.Goals = &Record(art, r, "Goals", "GOALS", "", -110);
  return playercard;
}

/// The coach card: the profile's coach on its background, with its live picture and name.
Button& BuildCoachCard(const Art& art, Transform& root) {
  RectTransform& card =
      Node(art.scene, root, "CoachCardSelect", {0.5f, 0.5f}, CoachCardSize, UpperCard);
  Panel(art.scene, card.transform(), "CoachCardShadow", {0.5f, 0.5f},
        CoachCardSize + Vector2{12, 12}, {0, -14}, Color(0, 0, 0, 0.3f), 40);
  RectTransform& faceNode = Fill(art.scene, card.transform(), "CoachCardFace");
  RawImage& face = faceNode.gameObject().AddComponent<RawImage>();
  Button& button = card.gameObject().AddComponent<Button>();
  button.TargetGraphic = &face;
  button.PressedScale = 1;  // the swap scales the card itself
  UI::PlayercardCoachCard& view = card.gameObject().AddComponent<UI::PlayercardCoachCard>();
  view.background = &face;
  // The card of a player who has not chosen a coach: plain, in the empty colours of the coach card.
  view.noCoachBackground =
      screen_sprites::CoachBackground(Color::FromHex(0x8A96A8), Color::FromHex(0x5B667A));
  view.picture =
      &Node(art.scene, card.transform(), "CoachPicture", {0.5f, 0.5f}, {370, 470}, {0, -20})
           .gameObject()
           .AddComponent<RawImage>();
  view.picture->SetRaycastTarget(false);
  // The name plate at the top: the part of the card that shows while it is at the back.
  RectTransform& plate = Panel(art.scene, card.transform(), "CoachCardPlate", {0.5f, 1}, {320, 96},
                               {0, -64}, Color(0, 0, 0, 0.45f), 48);
  plate.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  art.Plain(plate.transform(), "CoachCardCaption", "COACH", 26, {0.5f, 0.5f}, {300, 34}, {0, 24},
            Gold, ETextAnchor::MIDDLE_CENTER);
  view.coachName =
      &art.Bold(plate.transform(), "CoachCardName", "", 40, {0.5f, 0.5f}, {300, 50}, {0, -14});
  return button;
}

/// The carousel panel, hidden below the screen, with its title and a scrolling row of buttons.
RectTransform& BuildCarousel(const Art& art, Transform& root,
                             UI::PlayercardMenuUIController& menu) {
  // Across the screen less its margins, whatever its width.
  RectTransform& panel =
      Node(art.scene, root, "ScrollViewContainer", {0.5f, 0}, CarouselSize, {0, CarouselHiddenY});
  panel.SetAnchors({0, 0}, {1, 0});
  panel.SetSizeDelta({-40, CarouselSize.y});
  panel.SetPivot({0.5f, 0});
  panel.SetAnchoredPosition({0, CarouselHiddenY});
  Image& back = Fill(art.scene, panel.transform(), "CarouselBack")
                    .gameObject()
                    .AddComponent<Image>(art.Round(48), Color(0.06f, 0.09f, 0.18f, 0.94f));
  back.SetRaycastTarget(true);  // a tap on the panel stays on it (the background would close it)
  menu.carousselTitle = &art.Bold(panel.transform(), "carousselTitle", "Countries", 56, {0.5f, 1},
                                  {700, 76}, {0, -56});
  RectTransform& view =
      Node(art.scene, panel.transform(), "Viewport", {0.5f, 1}, {1020, 380}, {0, -300});
  view.SetAnchors({0, 1}, {1, 1});
  view.SetSizeDelta({-20, 380});
  view.SetAnchoredPosition({0, -300});
  menu.scrollViewContentHolder =
      &CarouselRow(art.scene, view, "scrollViewContentHolder").transform();
  return panel;
}

}  // namespace

void BuildPlayercardMenu(Scene& scene, UI::PlayercardMenuUIController& menu,
                         GameController& controller) {
  const Art art{scene, scene.TryService<UISystem>()};
  Transform& root = menu.transform();

  // The background first: a tap on nothing else lands here and closes the carousel.
  RectTransform& background = Fill(scene, root, "bgPannel");
  background.SetCoversWholeScreen(true);
  background.gameObject().AddComponent<Image>(nullptr, Color(0.02f, 0.04f, 0.09f, 0.5f));
  menu.bgPannel = &background.gameObject().AddComponent<Button>();
  menu.bgPannel->PressedColor = Color::White();
  menu.bgPannel->PressedScale = 1;

  menu.uppercardPos = &Node(scene, root, "uppercardPos", {0.5f, 0.5f}, {10, 10}, UpperCard);
  menu.lowercardPos = &Node(scene, root, "lowercardPos", {0.5f, 0.5f}, {10, 10}, LowerCard);
  // The two cards share a layer of their own, so the one brought to the front is drawn over the
  // other and never over the bars or the carousel.
  RectTransform& cardLayer = Fill(scene, root, "Cards");
  // On a short canvas the upper card would reach under the selectors: both cards sit smaller and
  // lower, so the upper one's name plate shows below them in either layout.
  cardLayer.gameObject().AddComponent<ShortScreenPlacement>().Add(cardLayer, {0, -170}, 0, 0.85f);
  // Inside it the node that lifts both cards clear of the open carousel (the menu moves it).
  menu.cardLift = &Fill(scene, cardLayer.transform(), "CardLift");
  Transform& cards = menu.cardLift->transform();
  menu.CoachCardSelect = &BuildCoachCard(art, cards);
  menu.playercardHolder =
      &Node(scene, cards, "playercardHolder", {0.5f, 0.5f}, PlayerCardSize, LowerCard);
  RectTransform& tapArea = Fill(scene, menu.playercardHolder->transform(), "PlayerCardSelect");
  menu.PlayerCardSelect = &tapArea.gameObject().AddComponent<Button>();
  menu.PlayerCardSelect->PressedScale = 1;
  controller.bigPlayerCard = &BuildBigCard(art, tapArea.transform(), controller);
  menu.PlayerCardSelect->TargetGraphic = controller.bigPlayerCard->GetComponent<RawImage>();

  // The top bar: back, title, settings; below it the selectors and the share button.
  menu.mainMenu =
      &art.RoundButton(root, "mainMenu", art.Icon(EIcon::CHEVRON_LEFT), {0, 1}, {92, -92});
  art.Bold(root, "PlayercardTitle", "PLAYER CARD", 76, {0.5f, 1}, {640, 100}, {0, -92});
  menu.Settings = &art.RoundButton(root, "Settings", art.Icon(EIcon::GEAR), {1, 1}, {-92, -92});
  // The selectors and SHARE as one row laid out for the reference width, shrinking with a
  // narrower screen.
  RectTransform& selectors = Node(scene, root, "SelectorRow", {0.5f, 1}, {1080, 160}, {0, -290});
  selectors.gameObject().AddComponent<WidthFit>();
  Transform& row = selectors.transform();
  const Vector2 selector{300, 126};
  menu.PlayercardBGSelect = &LabelButton(scene, row, "PlayercardBGSelect", "CARD", {0.5f, 0.5f},
                                         selector, {-335, 0}, Purple, 50);
  menu.CountrySelect = &LabelButton(scene, row, "CountrySelect", "COUNTRY", {0.5f, 0.5f}, selector,
                                    {0, 0}, Blue, 50);
  menu.CoachSelect =
      &LabelButton(scene, row, "CoachSelect", "COACH", {0.5f, 0.5f}, selector, {0, 0}, Orange, 50);
  menu.CoachSelect->gameObject().SetActive(false);
  menu.share =
      &LabelButton(scene, row, "share", "SHARE", {0.5f, 0.5f}, selector, {335, 0}, Green, 50);
  ShareButton& card = menu.share->gameObject().AddComponent<ShareButton>();
  card.rectT = controller.bigPlayerCard->GetComponent<RectTransform>();
  menu.share->AddListener([&card] { card.Capture(); });

  menu.ScrollViewContainer = &BuildCarousel(art, root, menu);
  menu.countryButtonTemplate = item_buttons::CountryButton();
  menu.coachButtonTemplate = item_buttons::CoachButton();
  menu.cardButtonTemplate = item_buttons::CardBGButton();
}
