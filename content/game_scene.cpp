#include "content/game_scene.h"

#include "content/catalogue_loader.h"
#include "core/backend_service.h"
#include "core/game_controller.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "kick/camera_controller.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/timed_tap_controller.h"
#include "platform/camera.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"

using namespace Code::Game;

namespace {

/// Scene layers the game addresses by name.
void DefineLayers(Scene& scene) {
  for (const char* name : {"Body", "Clothing", "Ground", "BounceDune", "Goal", "UI"}) scene.DefineLayer(name);
}

template <class Screen>
Screen& AddScreen(Scene& scene, Transform& canvas, const char* name, GameSceneRefs& refs) {
  Screen& screen = scene.CreateObject(name, &canvas).AddComponent<Screen>();
  refs.Screens.push_back(&screen);
  return screen;
}

/// A footballer model: one direct child per face on "Body" and per clothing item on "Clothing".
Transform& BuildFootballerModel(Scene& scene, const char* name, const CatalogueLists& catalogue, Vector3 position) {
  GameObject& model = scene.CreateObject(name);
  model.transform().SetPosition(position);
  for (const auto& face : catalogue.Bodies)
    scene.CreateObject(face->ID, &model.transform()).SetLayer(scene.NameToLayer("Body"));
  for (const auto& clothing : catalogue.Clothes)
    scene.CreateObject(clothing->ID, &model.transform()).SetLayer(scene.NameToLayer("Clothing"));
  return model.transform();
}

/// One road segment with a child tagged "SpawnPoint" at its far end (length in units along +z).
SceneTemplate RoadSegment(float length) {
  return [length](Scene& scene) -> GameObject& {
    GameObject& segment = scene.CreateObject("World");
    GameObject& spawn = scene.CreateObject("SpawnPoint", &segment.transform());
    spawn.SetTag("SpawnPoint");
    spawn.transform().SetLocalPosition({0, 0, length});
    return segment;
  };
}

}  // namespace

GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options) {
  GameSceneRefs refs;
  scene.BeginLoad();
  DefineLayers(scene);
  CatalogueLists catalogue = LoadCatalogue(options.ContentDirectory / "catalogue.json");

  GameController& controller = scene.CreateObject("GameController").AddComponent<GameController>();
  refs.Controller = &controller;
  controller.Coaches = catalogue.Coaches;
  controller.Countries = catalogue.Countries;
  controller.Footballs = catalogue.Footballs;
  controller.Clothes = catalogue.Clothes;
  controller.Bodies = catalogue.Bodies;
  controller.PlayercardBackgrounds = catalogue.PlayercardBackgrounds;

  // Singletons of the game's services.
  scene.CreateObject("BackendService").AddComponent<BackendService>();
  scene.CreateObject("AudioController").AddComponent<AudioController>();
  scene.CreateObject("PlayerInputController").AddComponent<PlayerInputController>();
  scene.CreateObject("TimedTapController").AddComponent<TimedTap::TimedTapController>();

  // Camera behind the footballer, looking down the road.
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetPosition({0, 3.2f, -7.5f});
  cameraObject.transform().SetRotation(Quaternion::Euler(12, 0, 0));
  ::Camera& camera = cameraObject.AddComponent<::Camera>();
  camera.Aspect = options.Aspect;
  refs.MainCamera = &camera;
  cameraObject.AddComponent<Code::Game::Camera::CameraController>();

  // The ball and its flight path; the path's last marker is the parabola's end point.
  GameObject& ball = scene.CreateObject("Ball");
  ball.transform().SetPosition({0, 0.11f, 0.6f});
  ball.AddComponent<Parabola::Ball>();
  GameObject& path = scene.CreateObject("ParabolaRoot");
  Parabola::ParabolaController& parabola = path.AddComponent<Parabola::ParabolaController>();
  parabola.Speed = 25;
  GameObject& endPoint = scene.CreateObject("EndPoint", &path.transform());
  endPoint.transform().SetLocalPosition({0, 0, 40});
  controller.parabolaEndPoint = &endPoint.transform();
  controller.BallParabolaController = &parabola;

  // Footballers in the world and on the card.
  controller.PlayerModel = &BuildFootballerModel(scene, "Player", catalogue, {0, 0, 0});
  controller.PlayerCardPlayerModel = &BuildFootballerModel(scene, "PlayerCardPlayer", catalogue, {200, 0, 0});

  // The road: the first segment, its spawn point, and the template copied for the next ones.
  const float segmentLength = 200;
  controller.World = RoadSegment(segmentLength);
  GameObject& worldHolder = scene.CreateObject("WorldHolder");
  controller.WorldHolder = &worldHolder.transform();
  GameObject& firstSegment = controller.World(scene);
  firstSegment.transform().SetParent(&worldHolder.transform(), false);
  controller.WorldSegmentSpawnPoint = &firstSegment.transform().Find("SpawnPoint")->gameObject();

  // The interface: one canvas, a panel per screen, the cards and the currency displays.
  GameObject& canvas = scene.CreateObject("Canvas");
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
  controller.mainMenuCard = &scene.CreateObject("MainMenuCard", &controller.MainMenuUIController->transform())
                                 .AddComponent<UI::Playercard>();
  controller.bigPlayerCard = &scene.CreateObject("BigPlayerCard", &controller.PlayercardMenuUIController->transform())
                                  .AddComponent<UI::Playercard>();
  for (auto* screen : std::initializer_list<Base::BaseUIController*>{controller.MainMenuUIController,
                                                                     controller.InGameUIController,
                                                                     controller.GameOverUIController})
    scene.CreateObject("CurrencyContainer", &screen->transform()).AddComponent<UI::CurrencyContainer>();

  scene.EndLoad();
  return refs;
}
