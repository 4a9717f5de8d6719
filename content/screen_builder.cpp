#include "content/screen_builder.h"

#include "core/game_controller.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "kick/ball.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_graphic.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_sprite.h"
#include "platform/ui_system.h"
#include "platform/ui_text.h"
#include "platform/ui_world_label.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/tap_bar_view.h"
#include "screens/ui_controller.h"
#include "content/tap_models_loader.h"

using namespace Code::Game;

namespace ui_build {

RectTransform& Node(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size, Vector2 position) {
  GameObject& object = scene.CreateObject(std::move(name), &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.SizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

RectTransform& Fill(Scene& scene, Transform& parent, std::string name) {
  GameObject& object = scene.CreateObject(std::move(name), &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.Stretch();
  return rect;
}

namespace {
std::shared_ptr<Sprite> Rounded(Scene& scene, float radius) {
  UISystem* ui = UISystem::TryOf(scene);
  return ui ? ui->Sprites().RoundedRect(radius) : nullptr;
}
}  // namespace

RectTransform& Panel(Scene& scene, Transform& parent, std::string name, Vector2 anchor, Vector2 size, Vector2 position,
                     Color color, float radius) {
  RectTransform& rect = Node(scene, parent, std::move(name), anchor, size, position);
  rect.gameObject().AddComponent<Image>(Rounded(scene, radius), color);
  return rect;
}

Text& Label(Scene& scene, Transform& parent, std::string name, std::string_view text, float fontSize, Vector2 anchor,
            Vector2 size, Vector2 position, Color color) {
  RectTransform& rect = Node(scene, parent, std::move(name), anchor, size, position);
  Text& label = rect.gameObject().AddComponent<Text>(text, fontSize, color);
  label.Shadow = true;
  return label;
}

Button& LabelButton(Scene& scene, Transform& parent, std::string name, std::string_view text, Vector2 anchor,
                    Vector2 size, Vector2 position, Color color, float fontSize) {
  RectTransform& rect = Panel(scene, parent, name, anchor, size, position, color, size.y * 0.32f);
  Button& button = rect.gameObject().AddComponent<Button>();
  Text& label = Label(scene, rect.transform(), name + " Label", text, fontSize, {0.5f, 0.5f}, size, {});
  label.OutlineWidth = 3;
  label.OutlineColor = Color(0, 0, 0, 0.35f);
  return button;
}

}  // namespace ui_build

namespace {

using namespace ui_build;

constexpr Color Gold = Color::FromHex(0xFFC83D);
constexpr Color Green = Color::FromHex(0x34C759);
constexpr Color Ink = Color::FromHex(0x1B2A41);

template <class Screen>
Screen& AddScreen(Scene& scene, Transform& canvas, const char* name, GameSceneRefs& refs) {
  RectTransform& panel = Fill(scene, canvas, name);
  panel.gameObject().AddComponent<CanvasGroup>();
  panel.gameObject().AddComponent<GraphicRaycaster>();
  Screen& screen = panel.gameObject().AddComponent<Screen>();
  refs.Screens.push_back(&screen);
  return screen;
}

/// Soft and hard currency at the top of a screen.
void AddCurrencyDisplay(Scene& scene, Transform& screen) {
  RectTransform& bar = Panel(scene, screen, "CurrencyContainer", {0.5f, 1}, {720, 110}, {0, -95}, Color(0, 0, 0, 0.32f), 55);
  bar.gameObject().AddComponent<UI::CurrencyContainer>();
}

void BuildMainMenu(Scene& scene, UI::MainMenuUIController& menu, TimedTap::ArrowController& arrow,
                   const std::vector<TimedTap::TapZone>& zones) {
  Transform& root = menu.transform();
  AddCurrencyDisplay(scene, root);
  Text& title = Label(scene, root, "Title", "LONGSHOT", 120, {0.5f, 1}, {1000, 160}, {0, -280}, Color::White());
  title.OutlineWidth = 6;
  title.OutlineColor = Ink;

  // The tap area: the lower part of the screen, with the tap bar just above its prompt.
  RectTransform& area = Node(scene, root, "perfectTapBtn", {0.5f, 0}, {1080, 760}, {0, 380});
  area.gameObject().AddComponent<Image>(nullptr, Color(1, 1, 1, 0.001f));
  menu.perfectTapBtn = &area.gameObject().AddComponent<Button>();
  menu.perfectTapBtn->PressedScale = 1;
  RectTransform& bar = Node(scene, area.transform(), "TapBar", {0.5f, 0.5f}, {900, 70}, {0, 120});
  UI::TapBarView& view = bar.gameObject().AddComponent<UI::TapBarView>();
  view.arrow = &arrow;
  view.zones = zones;
  Text& prompt = Label(scene, area.transform(), "TapPrompt", "TAP TO KICK", 72, {0.5f, 0.5f}, {900, 110}, {0, -40});
  prompt.OutlineWidth = 5;
  prompt.OutlineColor = Ink;
}

void BuildGameOver(Scene& scene, UI::GameOverUIController& screen) {
  Transform& root = screen.transform();
  AddCurrencyDisplay(scene, root);
  RectTransform& card = Panel(scene, root, "ResultCard", {0.5f, 1}, {880, 300}, {0, -420}, Color(1, 1, 1, 0.92f), 60);
  Label(scene, card.transform(), "ResultTitle", "GREAT SHOT!", 88, {0.5f, 1}, {800, 130}, {0, -110}, Ink);
  screen.retry = &LabelButton(scene, root, "retry", "COLLECT", {0.5f, 0}, {640, 190}, {0, 330}, Green, 84);
}

void BuildInGame(Scene& scene, UI::InGameUIController& screen) { AddCurrencyDisplay(scene, screen.transform()); }

/// The markers that drop onto the spot where the ball stops: distance and reward.
void BuildMarkers(Scene& scene, Transform& canvas, Parabola::Ball& ball) {
  const auto marker = [&](const char* name, Color color) -> std::pair<Transform*, Text*> {
    GameObject& anchor = scene.CreateObject(name);
    RectTransform& rect = Node(scene, canvas, std::string(name) + " Label", {0, 0}, {520, 120});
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

void BuildScreens(Scene& scene, GameController& controller, GameSceneRefs& refs, TimedTap::ArrowController& arrow,
                  const std::vector<TimedTap::TapZone>& zones, Parabola::Ball& ball) {
  Canvas& canvas = Canvas::Create(scene, "Canvas", 0, 0.5f);
  controller.scaler = canvas.GetComponent<CanvasScaler>();
  Transform& ui = canvas.transform();

  controller.PopupUIController = &AddScreen<UI::PopupUIController>(scene, ui, "PopupUIController", refs);
  controller.CoachUIController = &AddScreen<UI::CoachUIController>(scene, ui, "CoachUIController", refs);
  controller.PlayercardMenuUIController =
      &AddScreen<UI::PlayercardMenuUIController>(scene, ui, "PlayercardMenuUIController", refs);
  controller.MainMenuUIController = &AddScreen<UI::MainMenuUIController>(scene, ui, "MainMenuUIController", refs);
  controller.InGameUIController = &AddScreen<UI::InGameUIController>(scene, ui, "InGameUIController", refs);
  controller.FootballMenuUIController =
      &AddScreen<UI::FootballMenuUIController>(scene, ui, "FootballMenuUIController", refs);
  controller.characterMenuUIController =
      &AddScreen<UI::CharacterMenuUIController>(scene, ui, "CharacterMenuUIController", refs);
  controller.GameOverUIController = &AddScreen<UI::GameOverUIController>(scene, ui, "GameOverUIController", refs);
  controller.SettingsMenuUIController =
      &AddScreen<UI::SettingsMenuUIController>(scene, ui, "SettingsMenuUIController", refs);
  controller.BuyItemPopupUICOntroller =
      &AddScreen<UI::ItemBuyPopupMenuUIController>(scene, ui, "BuyItemPopupUIController", refs);

  BuildMainMenu(scene, *controller.MainMenuUIController, arrow, zones);
  BuildInGame(scene, *controller.InGameUIController);
  BuildGameOver(scene, *controller.GameOverUIController);

  controller.mainMenuCard = &Node(scene, controller.MainMenuUIController->transform(), "MainMenuCard", {0, 1}, {300, 420},
                                  {190, -420})
                                 .gameObject()
                                 .AddComponent<UI::Playercard>();
  controller.bigPlayerCard = &Fill(scene, controller.PlayercardMenuUIController->transform(), "BigPlayerCard")
                                  .gameObject()
                                  .AddComponent<UI::Playercard>();
  scene.CreateObject("UIController", &ui).AddComponent<UI::UIController>();
  BuildMarkers(scene, ui, ball);
}
