#include "content/customisation_layouts.h"

#include <memory>
#include <string>

#include "content/item_button_templates.h"
#include "content/palette.h"
#include "content/screen_builder.h"
#include "content/screen_sprites.h"
#include "content/short_screen_placement.h"
#include "content/width_fit.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "platform/ui.h"
#include "platform/ui/input_field.h"

using namespace Code::Game;
using namespace Code::Game::UI;
using namespace ui_build;

namespace {

using namespace palette;

// Gives null when the scene has no UISystem; Icon passes that straight on to the Image component.
std::shared_ptr<Sprite> IconSprite(Scene& scene, EIcon icon) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().Icon(icon) : nullptr;
}

Image& Icon(Scene& scene, Transform& parent, const char* name, EIcon icon, Vector2 anchor,
            Vector2 size, Vector2 position, Color color) {
  Image& image = Node(scene, parent, name, anchor, size, position)
                     .gameObject()
                     .AddComponent<Image>(IconSprite(scene, icon), color);
  image.PreserveAspect = true;
  image.SetRaycastTarget(false);
  return image;
}

/// A price display: a pill with the currency's icon and the amount (the label the flash turns red).
GameObject& PricePill(Scene& scene, Transform& parent, const char* name, EIcon icon, Color accent,
                      Text*& amount) {
  // Anchored to the bottom edge of the parent. Both pills of the buy popup get this same place, so
  // they cover each other if shown together.
  RectTransform& pill =
      Panel(scene, parent, name, {0.5f, 0}, {420, 110}, {0, 330}, Color::FromHex(0x24324A), 55);
  Icon(scene, pill.transform(), "Icon", icon, {0, 0.5f}, {80, 80}, {70, 0}, accent);
  // Writes the label through the reference, so one call both returns the pill and fills the
  // controller's field, such as popup.softCurrency. The "0" only stands until a price is set.
  amount = &Node(scene, pill.transform(), "Amount", {0.5f, 0.5f}, {280, 90}, {40, 0})
                .gameObject()
                .AddComponent<Text>("0", 64, Color::White());
  return pill.gameObject();
}

}  // namespace

void BuildBuyPopup(Scene& scene, ItemBuyPopupMenuUIController& popup) {
  Transform& root = popup.transform();
  RectTransform& backdrop = Fill(scene, root, "fadeBG");
  backdrop.SetCoversWholeScreen(true);
  popup.fadeBG = &backdrop.gameObject().AddComponent<Image>(nullptr, Color(0.02f, 0.04f, 0.09f, 0));
  backdrop.gameObject().AddComponent<BlurEffect>().BlurFactor = 0.55f;
  Button& backdropButton = backdrop.gameObject().AddComponent<Button>();
  backdropButton.PressedScale = 1;
  backdropButton.PressedColor = Color::White();

  RectTransform& holder = Node(scene, root, "popupHolder", {0.5f, 0.5f}, {880, 1120}, {});
  popup.popupHolder = &holder;
  Panel(scene, holder.transform(), "PanelShadow", {0.5f, 0.5f}, {892, 1132}, {0, -14},
        Color(0, 0, 0, 0.28f), 62);
  RectTransform& card =
      Panel(scene, holder.transform(), "Panel", {0.5f, 0.5f}, {880, 1120}, {}, Color::White(), 56);
  Image& face = *card.gameObject().GetComponent<Image>();
  face.UseGradient = true;
  face.BottomColor = Color::FromHex(0xE9EEF6);
  Transform& t = card.transform();

  RectTransform& band = Panel(scene, t, "TitleBand", {0.5f, 1}, {840, 140}, {0, -90}, Blue, 40);
  popup.title = &Label(scene, band.transform(), "title", "", 70, {0.5f, 0.5f}, {760, 120}, {0, 2});
  popup.title->BestFit = true;
  popup.title->MinFontSize = 36;
  popup.title->OutlineWidth = 4;
  popup.title->OutlineColor = Ink;

  // The picture sits in a well; its size and place are set per item kind on each opening.
  RectTransform& well = Panel(scene, t, "PictureWell", {0.5f, 0.5f}, {440, 520}, {0, 110},
                              Color::FromHex(0xDCE4EF), 40);
  well.gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  popup.image = &Node(scene, well.transform(), "image", {0.5f, 0.5f}, {300, 300})
                     .gameObject()
                     .AddComponent<RawImage>();
  popup.image->SetRaycastTarget(false);
  popup.coachImage = &Node(scene, popup.image->transform(), "coachImage", {0.5f, 0.5f}, {240, 290})
                          .gameObject()
                          .AddComponent<RawImage>();
  popup.coachImage->SetRaycastTarget(false);
  popup.coachImage->SetEnabled(false);

  popup.softCurrencyContainer =
      &PricePill(scene, t, "softCurrencyContainer", EIcon::COIN, Gold, popup.softCurrency);
  popup.hardCurrencyCOntainer =
      &PricePill(scene, t, "hardCurrencyCOntainer", EIcon::GEM, GemBlue, popup.hardCurrency);
  RectTransform& question =
      Node(scene, t, "selectCountryTextContainer", {0.5f, 0}, {780, 170}, {0, 330});
  Text& questionText = Node(scene, question.transform(), "Question", {0.5f, 0.5f}, {780, 170})
                           .gameObject()
                           .AddComponent<Text>("", 44, Ink);
  questionText.WordWrap = true;
  popup.selectCountryTextContainer = &question.gameObject();

  popup.buyButton =
      &LabelButton(scene, t, "buyButton", "Buy", {0.5f, 0}, {520, 150}, {0, 140}, Green, 68);
  RectTransform& cancel = Node(scene, t, "cancelButton", {1, 1}, {110, 110}, {-50, -50});
  Image& cancelFace = cancel.gameObject().AddComponent<Image>(
      scene.TryService<UISystem>() ? scene.TryService<UISystem>()->Sprites().Circle(110) : nullptr,
      Red);
  popup.cancelButton = &cancel.gameObject().AddComponent<Button>();
  popup.cancelButton->TargetGraphic = &cancelFace;
  Icon(scene, cancel.transform(), "cancelIcon", EIcon::CROSS, {0.5f, 0.5f}, {60, 60}, {},
       Color::White());

  popup.SetAnimTimes(0, 1.5f);  // stays up while the panel slides away and the backdrop fades
  holder.transform().SetLocalPosition({0, ItemBuyPopupMenuUIController::HiddenHeight, 0});
}

// --- Character and football menus ----------------------------------------------------------------

namespace {

constexpr Vector2 CarouselSize{1080, 520};
constexpr float CarouselHiddenY = -1500;  // well below the screen, whatever its shape
constexpr Vector2 TabSize{205, 190};
constexpr float ScreenSideInset = 20;  // the carousel's panel from the screen's sides
constexpr float BottomBarHeight = 260;

// Takes its sprites from the screen atlas rather than the common icon set. When the result is
// null, Tab leaves its picture out.
std::shared_ptr<Sprite> GameIcon(Scene& scene, screen_sprites::EGameIcon icon) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? screen_sprites::Icon(ui->Atlas(), icon) : nullptr;
}

std::shared_ptr<Sprite> RoundedSprite(Scene& scene, float radius) {
  UISystem* ui = scene.TryService<UISystem>();
  return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
}

/// What the carousels and the number fields are placed in: a node on the screen's bottom edge
/// whose middle stands so far up that a panel at the menus' open anchored Y (-280 from it) rests
/// just above the bottom bar, on every screen, clear of the ball at the footballer's feet. On a
/// short 3:4 canvas the footballer stands lower: the panels are smaller there and rest as low.
RectTransform& PanelDock(Scene& scene, Transform& screen) {
  constexpr float bottom = BottomBarHeight + 20;  // the panel's lower edge above the screen's
  constexpr float middle = bottom - CharacterMenuUIController::OpenCarouselY + CarouselSize.y / 2;
  RectTransform& dock = Node(scene, screen, "PanelDock", {0.5f, 0}, {0, 2 * middle});
  dock.SetAnchors({0, 0}, {1, 0});
  dock.SetPivot({0.5f, 0});
  dock.SetSizeDelta({0, 2 * middle});
  dock.SetAnchoredPosition({0, 0});
  constexpr float shortScale = 0.62f;
  dock.gameObject().AddComponent<ShortScreenPlacement>().Add(dock, {0, bottom * (1 - shortScale)},
                                                             0, shortScale);
  return dock;
}

/// A panel across its dock less the margins, CarouselSize.y tall, at anchored Y `y` from the
/// dock's middle (it slides vertically).
RectTransform& SidePanel(Scene& scene, Transform& screen, const char* name, float y) {
  RectTransform& panel = Node(scene, screen, name, {0.5f, 0.5f}, CarouselSize, {0, y});
  panel.SetAnchors({0, 0.5f}, {1, 0.5f});
  panel.SetSizeDelta({-2 * ScreenSideInset, CarouselSize.y});
  panel.SetAnchoredPosition({0, y});
  return panel;
}

/// A bar's buttons as one row laid out for the reference width, shrinking with a narrower screen.
Transform& BarRow(Scene& scene, RectTransform& bar, const char* name) {
  RectTransform& row = Node(scene, bar.transform(), name, {0.5f, 0.5f}, {1080, bar.SizeDelta().y});
  row.gameObject().AddComponent<WidthFit>();
  return row.transform();
}

/// A bar across the top or bottom of a screen (anchored to that edge), holding its buttons.
RectTransform& Bar(Scene& scene, Transform& screen, const char* name, bool top, float height) {
  RectTransform& bar = Node(scene, screen, name, {0.5f, top ? 1.0f : 0.0f}, {0, height});
  bar.SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
  bar.SetPivot({0.5f, top ? 1.0f : 0.0f});
  bar.SetSizeDelta({0, height});
  bar.SetAnchoredPosition({0, 0});
  return bar;
}

/// A tab of the bottom bar: a white rounded card with an icon and a caption; the menu tints the
/// card of the selected tab.
Button& Tab(Scene& scene, Transform& bar, const char* name, std::shared_ptr<Sprite> icon,
            const char* caption, float x) {
  RectTransform& root = Node(scene, bar, name, {0.5f, 0.5f}, TabSize, {x, 10});
  Panel(scene, root.transform(), std::string(name) + " Rim", {0.5f, 0.5f}, TabSize, {0, -8},
        Color::FromHex(0x8C99AE), 40);
  RectTransform& face = Panel(scene, root.transform(), std::string(name) + " Face", {0.5f, 0.5f},
                              TabSize, {}, Color::White(), 40);
  Button& button = root.gameObject().AddComponent<Button>();
  button.TargetGraphic = face.gameObject().GetComponent<Image>();
  if (icon) {
    Image& picture =
        Node(scene, root.transform(), std::string(name) + " Icon", {0.5f, 0.5f}, {96, 96}, {0, 26})
            .gameObject()
            .AddComponent<Image>(std::move(icon), Ink);
    picture.PreserveAspect = true;
    picture.SetRaycastTarget(false);
  }
  Text& label = Node(scene, root.transform(), std::string(name) + " Caption", {0.5f, 0.5f},
                     {TabSize.x - 16, 50}, {0, -52})
                    .gameObject()
                    .AddComponent<Text>(caption, 36, Ink);
  label.BestFit = true;
  label.MinFontSize = 24;
  return button;
}

/// The carousel panel (hidden below the screen until it slides up) with a title and a scrolling
/// row of item buttons; returns the panel, sets `holder` to the row.
RectTransform& Carousel(Scene& scene, Transform& screen, Transform*& holder, Text** title) {
  RectTransform& panel = SidePanel(scene, screen, "CarousselContainer", CarouselHiddenY);
  Fill(scene, panel.transform(), "CarouselBack")
      .gameObject()
      .AddComponent<Image>(RoundedSprite(scene, 48), Glass)
      .SetRaycastTarget(false);
  if (title) {
    *title = &Label(scene, panel.transform(), "carousselTitle", "Clothing", 52, {0.5f, 1},
                    {600, 70}, {0, -50});
    (*title)->OutlineWidth = 3;
    (*title)->OutlineColor = Ink;
  }
  RectTransform& view =
      Node(scene, panel.transform(), "Viewport", {0.5f, 0.5f}, {0, 380}, {0, -30});
  view.SetAnchors({0, 0.5f}, {1, 0.5f});
  view.SetSizeDelta({-20, 380});
  view.SetAnchoredPosition({0, -30});
  holder = &CarouselRow(scene, view, "scrollViewHolder").transform();
  return panel;
}

/// A labelled one-line input on a white field.
InputField& Field(Scene& scene, Transform& parent, const char* name, const char* caption,
                  const char* placeholder, float y) {
  // The caption is 56 high and centred 88 above the field, so its bottom edge is at y + 60,
  // exactly the top edge of the field, which is 120 high. Changing either height means changing
  // the 88 as well.
  Label(scene, parent, std::string(name) + " Caption", caption, 40, {0.5f, 0.5f}, {700, 56},
        {0, y + 88});
  RectTransform& box =
      Panel(scene, parent, name, {0.5f, 0.5f}, {700, 120}, {0, y}, Color::White(), 30);
  // The typed text and the hint are separate nodes with the same 660 x 100 area, so one appears
  // where the other was. The area leaves 20 units free at each side of the 700 wide box.
  InputField& field = box.gameObject().AddComponent<InputField>();
  field.TextComponent =
      &Node(scene, box.transform(), std::string(name) + " Text", {0.5f, 0.5f}, {660, 100})
           .gameObject()
           .AddComponent<Text>("", 60, Ink);
  Text& hint =
      Node(scene, box.transform(), std::string(name) + " Placeholder", {0.5f, 0.5f}, {660, 100})
          .gameObject()
          .AddComponent<Text>(placeholder, 52, Color::FromHex(0x9AA8BD));
  field.Placeholder = &hint;
  return field;
}

}  // namespace

void BuildCharacterMenu(Scene& scene, CharacterMenuUIController& menu) {
  Transform& root = menu.transform();

  RectTransform& top = Bar(scene, root, "topContainer", true, 240);
  menu.topContainer = &top.gameObject();
  CurrencyDisplay(scene, top.transform());
  UISystem* ui = scene.TryService<UISystem>();
  menu.Settings =
      &RoundIconButton(scene, top.transform(), "Settings",
                       ui ? ui->Sprites().Icon(EIcon::GEAR) : nullptr, {1, 1}, {-92, -92});

  Transform& dock = PanelDock(scene, root).transform();
  menu.CarousselContainer = &Carousel(scene, dock, menu.scrollViewHolder, &menu.carousselTitle);
  menu.clothingButtonTemplate = item_buttons::ClothingButton();
  menu.bodyButtonTemplate = item_buttons::BodyButton();

  RectTransform& inputs =
      SidePanel(scene, dock, "backNmbrInputContainer", CharacterMenuUIController::OpenCarouselY);
  // Nearly opaque: the footballer's ball must not show through behind the fields.
  Fill(scene, inputs.transform(), "InputsBack")
      .gameObject()
      .AddComponent<Image>(RoundedSprite(scene, 48), Color(0.06f, 0.09f, 0.18f, 0.94f));
  menu.backNmbrInputField =
      &Field(scene, inputs.transform(), "backNmbrInputField", "NUMBER", "00", 110);
  menu.backNameInputField =
      &Field(scene, inputs.transform(), "backNameInputField", "NAME ON SHIRT", "Your name", -130);
  menu.backNmbrInputContainer = &inputs.gameObject();
  inputs.gameObject().SetActive(false);

  RectTransform& bottom = Bar(scene, root, "bottomContainer", false, BottomBarHeight);
  menu.bottomContainer = &bottom.gameObject();
  Transform& tabs = BarRow(scene, bottom, "bottomRow");
  menu.mainMenu =
      &RoundIconButton(scene, tabs, "mainMenu", GameIcon(scene, screen_sprites::EGameIcon::HOME),
                       {0, 0.5f}, {100, 10}, 130);
  menu.clothingMenu = &Tab(scene, tabs, "clothingMenu",
                           GameIcon(scene, screen_sprites::EGameIcon::KIT), "KIT", -45);
  menu.faceMenu = &Tab(scene, tabs, "faceMenu", GameIcon(scene, screen_sprites::EGameIcon::PLAYER),
                       "FACE", 180);
  menu.backNumberMenu = &Tab(scene, tabs, "backNumberMenu", nullptr, "NUMBER", 405);
  // The number tab shows the player's shirt number instead of an icon.
  Text& number = Node(scene, menu.backNumberMenu->transform(), "backNumberMenu Number",
                      {0.5f, 0.5f}, {200, 100}, {0, 26})
                     .gameObject()
                     .AddComponent<Text>("", 80, Ink);
  number.SetRaycastTarget(false);
  menu.backNumberTabNumber = &number;
  menu.selectedColor = Gold;
}

void BuildFootballMenu(Scene& scene, FootballMenuUIController& menu) {
  Transform& root = menu.transform();
  RectTransform& top = Bar(scene, root, "TopBar", true, 240);
  CurrencyDisplay(scene, top.transform());
  UISystem* ui = scene.TryService<UISystem>();
  menu.Settings =
      &RoundIconButton(scene, top.transform(), "Settings",
                       ui ? ui->Sprites().Icon(EIcon::GEAR) : nullptr, {1, 1}, {-92, -92});
  Text* title = nullptr;
  menu.ScrollViewContainer =
      &Carousel(scene, PanelDock(scene, root).transform(), menu.holder, &title);
  title->SetText("Football");
  menu.unlockableFootballButton = item_buttons::FootballButton();

  RectTransform& bottom = Bar(scene, root, "BottomBar", false, BottomBarHeight);
  menu.mainMenu =
      &RoundIconButton(scene, bottom.transform(), "mainMenu",
                       GameIcon(scene, screen_sprites::EGameIcon::HOME), {0, 0.5f}, {100, 10}, 130);
  menu.clothingMenu = &LabelButton(scene, bottom.transform(), "clothingMenu", "KIT", {0.5f, 0.5f},
                                   {360, 150}, {190, 10}, Purple, 60);
}
