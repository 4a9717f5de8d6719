#include "content/customisation_layouts.h"

#include <memory>
#include <string>

#include "content/screen_builder.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "platform/ui.h"

using namespace Code::Game;
using namespace Code::Game::UI;
using namespace ui_build;

namespace {

constexpr Color Ink = Color::FromHex(0x1B2A41);
constexpr Color Gold = Color::FromHex(0xFFC83D);
constexpr Color GemBlue = Color::FromHex(0x5AD7FF);
constexpr Color Green = Color::FromHex(0x2DBE55);
constexpr Color Blue = Color::FromHex(0x2F80ED);
constexpr Color Red = Color::FromHex(0xE5484D);

std::shared_ptr<Sprite> IconSprite(Scene& scene, EIcon icon) {
  UISystem* ui = UISystem::TryOf(scene);
  return ui ? ui->Sprites().Icon(icon) : nullptr;
}

Image& Icon(Scene& scene, Transform& parent, const char* name, EIcon icon, Vector2 anchor,
            Vector2 size, Vector2 position, Color color) {
  Image& image = Node(scene, parent, name, anchor, size, position)
                     .gameObject()
                     .AddComponent<Image>(IconSprite(scene, icon), color);
  image.PreserveAspect = true;
  image.RaycastTarget = false;
  return image;
}

/// A price display: a pill with the currency's icon and the amount (the label the flash turns red).
GameObject& PricePill(Scene& scene, Transform& parent, const char* name, EIcon icon, Color accent,
                      Text*& amount) {
  RectTransform& pill =
      Panel(scene, parent, name, {0.5f, 0}, {420, 110}, {0, 330}, Color::FromHex(0x24324A), 55);
  Icon(scene, pill.transform(), "Icon", icon, {0, 0.5f}, {80, 80}, {70, 0}, accent);
  amount = &Node(scene, pill.transform(), "Amount", {0.5f, 0.5f}, {280, 90}, {40, 0})
                .gameObject()
                .AddComponent<Text>("0", 64, Color::White());
  return pill.gameObject();
}

}  // namespace

void BuildBuyPopup(Scene& scene, ItemBuyPopupMenuUIController& popup) {
  Transform& root = popup.transform();
  RectTransform& backdrop = Fill(scene, root, "fadeBG");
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
  well.gameObject().GetComponent<Image>()->RaycastTarget = false;
  popup.image = &Node(scene, well.transform(), "image", {0.5f, 0.5f}, {300, 300})
                     .gameObject()
                     .AddComponent<RawImage>();
  popup.image->RaycastTarget = false;
  popup.coachImage = &Node(scene, popup.image->transform(), "coachImage", {0.5f, 0.5f}, {240, 290})
                          .gameObject()
                          .AddComponent<RawImage>();
  popup.coachImage->RaycastTarget = false;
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
      UISystem::TryOf(scene) ? UISystem::TryOf(scene)->Sprites().Circle(110) : nullptr, Red);
  popup.cancelButton = &cancel.gameObject().AddComponent<Button>();
  popup.cancelButton->TargetGraphic = &cancelFace;
  Icon(scene, cancel.transform(), "cancelIcon", EIcon::CROSS, {0.5f, 0.5f}, {60, 60}, {},
       Color::White());

  popup.SetAnimTimes(0, 1.5f);  // stays up while the panel slides away and the backdrop fades
  holder.transform().SetLocalPosition({0, ItemBuyPopupMenuUIController::HiddenHeight, 0});
}
