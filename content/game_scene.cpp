#include "content/game_scene.h"

#include "content/camera_rig_loader.h"
#include "content/catalogue_loader.h"
#include "content/footballer.h"
#include "content/item_pictures.h"
#include "content/meshes.h"
#include "content/playercard_menu_layout.h"
#include "content/poses.h"
#include "content/road_segment.h"
#include "content/screen_builder.h"
#include "content/shirt_print.h"
#include "content/sounds.h"
#include "content/tap_models_loader.h"
#include "content/tuning.h"
#include "content/world_visuals.h"
#include "core/backend_service.h"
#include "core/game_model.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_footballer.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "game/game_controller.h"
#include "kick/arrow_controller.h"
#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "kick/camera_controller.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/road.h"
#include "kick/timed_tap_controller.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/camera_timeline.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/virtual_camera.h"
#include "screens/advertisement_service.h"
#include "screens/coach_ui_controller.h"
#include "screens/currency_container.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/popup_ui_controller.h"
#include "screens/settings_menu_ui_controller.h"
#include "screens/ui_controller.h"

using namespace Code::Game;

// The builders run once each at start-up and stay functions of their own ([[gnu::noinline]]):
// inlined into one, the start-up was a single function of 95 KB in the browser's WebAssembly,
// which the browser compiles whole before it runs a line of it.
namespace {

// Used twice, as the apron's length and, negated, as its z position: an apron placed at z = -120
// and 120 m long reaches the origin, where the first segment stands. Changing only one of the two
// uses would leave a gap or an overlap.
constexpr float StartApronLength = 120;  // m of road drawn behind the kick spot

/// Scene layers the game addresses by name.
void DefineLayers(Scene& scene) {
  // Must run before anything asks for a layer by name, as BuildTapBar does with "TapBar". A new
  // layer used by name in the scene belongs in this list.
  for (const char* name : {"Body", "Clothing", "Ground", "BounceDune", "Goal", "UI", "TapBar"})
    scene.DefineLayer(name);
}

// Turns catalogue items of any type with an ID and a Look into model variants, in catalogue order.
// The ID becomes the variant's name, and so the name of the model's direct child by which the game
// finds it; an empty list gives a model without such variants.
template <class Item>
std::vector<FootballerVariant> VariantsOf(const std::vector<std::shared_ptr<Item>>& items) {
  std::vector<FootballerVariant> variants;
  for (const auto& item : items)
    variants.push_back({item->ID, item->Look.Primary, item->Look.Secondary, item->Look.Tertiary,
                        item->Look.Pattern});
  return variants;
}

/// A footballer model whose direct children are its face variants ("Body") and kits ("Clothing").
GameObject& BuildPlayer(Scene& scene, const char* name, const CatalogueLists& catalogue,
                        FootballerParts& parts, Vector3 position, Quaternion rotation) {
  // Only the name is set; height, boots, lips and shadow keep their defaults, so the player and
  // the card's player have the same build and can share part meshes.
  FootballerLook look;
  look.Name = name;
  GameObject& model = BuildFootballer(scene, look, VariantsOf(catalogue.Bodies),
                                      VariantsOf(catalogue.Clothes), &parts);
  // The footballer is built at the scene's root, so these values are its world pose; variants and
  // pivots move along as its children.
  model.transform().SetPosition(position);
  model.transform().SetRotation(rotation);
  return model;
}

/// Films the card's footballer into the big player card's picture, with a ball beside it that
/// shows the selected one. The footballer faces away from the road (-z); the camera looks at its
/// front from head to waist.
[[gnu::noinline]] void BuildCardFootballerCamera(Scene& scene, Transform& footballer,
                                                 const Parabola::Ball& ball,
                                                 const GameController& controller) {
  const Vector3 at = footballer.Position();
  GameObject& ballObject = scene.CreateObject("PlayerCardBall");
  ballObject.transform().SetPosition(at + Vector3{-0.32f, 1.02f, -0.3f});
  MeshRenderer& ballRenderer = ballObject.AddComponent<MeshRenderer>();
  if (auto* models = ball.gameObject().GetComponent<meshes::MeshesOnFirstUse>())
    models->Watched.push_back(ballRenderer);  // a ball's model is made when first drawn

  const Vector2 size = PlayerCardFootballerSize;
  auto picture =
      std::make_shared<RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y));
  ::Camera& lens = ui_build::PictureCamera(scene, "PlayerCardCamera", at + Vector3{0, 1.34f, -3.2f},
                                           Quaternion::Euler(2, 0, 0), picture, 20);
  UI::PlayercardFootballer& filming = lens.gameObject().AddComponent<UI::PlayercardFootballer>();
  filming.lens = &lens;
  filming.ball = &ballRenderer;
  filming.shownBy = controller.PlayercardMenuUIController->GetComponent<CanvasGroup>();
  if (Transform* node = controller.bigPlayerCard->transform().Find("Footballer"))
    if (auto* image = node->gameObject().GetComponent<RawImage>()) image->SetTexture(picture);
}

/// The tap bar's physical side: coloured zone triggers and the arrow that sweeps over them. It
/// stands far below the road, out of sight; the main menu draws what it does.
[[gnu::noinline]] TimedTap::ArrowController& BuildTapBar(Scene& scene, const TapContent& taps) {
  const int layer = scene.NameToLayer("TapBar");
  GameObject& bar = scene.CreateObject("TapBar");
  bar.transform().SetPosition({0, -200, 0});
  for (const TapZone& zone : taps.Zones) {
    GameObject& volume = scene.CreateObject(zone.Tag + " zone", &bar.transform());
    volume.SetTag(zone.Tag);
    volume.SetLayer(layer);
    volume.transform().SetLocalPosition({(zone.From + zone.To) / 2, 0, 0});
    volume.AddComponent<BoxCollider>(Vector3{zone.To - zone.From, 1, 1}).SetIsTrigger(true);
  }
  GameObject& arrow = scene.CreateObject("Arrow", &bar.transform());
  arrow.SetLayer(layer);
  arrow.transform().SetLocalPosition({-TimedTap::ArrowController::SweepHalfWidth, 0, 0});
  arrow.AddComponent<SphereCollider>(0.005f);
  Rigidbody& body = arrow.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  return arrow.AddComponent<TimedTap::ArrowController>();
}

/// The ball: body, collider, spinning mesh, ground-hit dust and the goal's coins and money.
[[gnu::noinline]] Parabola::Ball& BuildBall(Scene& scene, const ShotTuning& tuning,
                                            const CatalogueLists& catalogue) {
  const BallTuning& t = tuning.Ball;
  GameObject& object = scene.CreateObject("Ball");
  object.transform().SetPosition(t.Start);
  Rigidbody& body = object.AddComponent<Rigidbody>();
  body.SetMass(t.Mass);
  body.SetDrag(t.Drag);
  body.SetAngularDrag(t.AngularDrag);
  body.SetIsKinematic(true);
  SphereCollider& collider = object.AddComponent<SphereCollider>(t.Radius);
  collider.SetMaterial({t.Bounciness, t.Friction, ECombineMode::MAXIMUM, ECombineMode::AVERAGE});

  // Every football of the catalogue gets its model, made when it is first shown (the selected
  // one, shown by SetCorrectBall, in the first frame) or filmed for its button.
  auto& models = object.AddComponent<meshes::MeshesOnFirstUse>();
  auto material = std::make_shared<Material>();
  material->Name = "Football";
  for (const auto& football : catalogue.Footballs) {
    const meshes::BallLook look{football->Look.Primary, football->Look.Secondary,
                                football->Look.Tertiary, football->Look.Pattern};
    football->Mesh =
        models.Add([radius = t.Radius, look] { return meshes::MakeBall(radius, look); });
    football->Material = material;
  }
  GameObject& mesh = scene.CreateObject("BallMesh", &object.transform());
  MeshRenderer& renderer = mesh.AddComponent<MeshRenderer>(catalogue.Footballs.empty()
                                                               ? meshes::MakeBall(t.Radius, {})
                                                               : catalogue.Footballs.front()->Mesh,
                                                           material);
  renderer.CastBlobShadow = true;
  renderer.BlobRadius = t.Radius * 1.4f;
  models.Watched.push_back(renderer);

  Parabola::Ball& ball = object.AddComponent<Parabola::Ball>();
  ball.rb = &body;
  ball.meshTransform = &mesh.transform();
  ball.rotationsPerMinute = t.RotationsPerMinute;
  const auto effect = [&](const char* name, const ParticleEffectSettings& settings) {
    GameObject& holder = scene.CreateObject(name, &object.transform());
    return &holder.AddComponent<ParticleEffect>(settings);
  };
  ball.groundParticles = effect("GroundHit", GroundHitDust());
  ball.coinsParticles = effect("GoalCoins", GoalCoins());
  ball.moneyParticles = effect("GoalMoney", GoalMoney());
  return ball;
}

/// The kick's flight path: the root at the world origin with its marker points P0, P1, ...;
/// the last point is the parabola's end point.
[[gnu::noinline]] Parabola::ParabolaController& BuildPath(Scene& scene, const ShotTuning& tuning,
                                                          Parabola::Ball& ball,
                                                          Transform*& endPoint) {
  GameObject& root = scene.CreateObject("ParabolaRoot");
  for (std::size_t i = 0; i < tuning.ParabolaPoints.size(); ++i) {
    GameObject& point = scene.CreateObject("P" + std::to_string(i), &root.transform());
    point.transform().SetLocalPosition(tuning.ParabolaPoints[i]);
    endPoint = &point.transform();
  }
  Parabola::ParabolaController& path =
      ball.gameObject().AddComponent<Parabola::ParabolaController>();
  path.Speed = tuning.ParabolaSpeed;
  path.StartSpeed = tuning.ParabolaSpeed;
  path.ParabolaRoot = &root;
  path.Target = &ball.transform();
  path.ballRb = ball.rb;
  path.Autostart = false;  // the ball rests until the kick
  path.Animation = false;
  return path;
}

[[gnu::noinline]] Code::Game::AudioController& BuildAudio(Scene& scene, const GameSounds& sounds) {
  GameObject& object = scene.CreateObject("AudioController");
  AudioController& audio = object.AddComponent<AudioController>();
  audio.BGMusic = sounds.BGMusic;
  audio.GrassHit = sounds.GrassHit;
  audio.SandHit = sounds.SandHit;
  audio.Kick = sounds.Kick;
  audio.Cheer = sounds.Cheer;
  const auto source = [&](const char* name, bool loop, float volume) {
    AudioSource& s = scene.CreateObject(name, &object.transform()).AddComponent<AudioSource>();
    s.Loop = loop;
    s.Volume = volume;
    return &s;
  };
  audio.BGSource = source("BGSource", true, 0.45f);
  audio.BounceEffectSource = source("BounceEffectSource", false, 0.9f);
  audio.CheerEffectSource = source("CheerEffectSource", false, 0.8f);
  return audio;
}

/// The customisation menus' close-up cameras and the 13 timelines between the views, from
/// content/cameras.json; the rig's fields are found by their names there.
[[gnu::noinline]] void BuildCloseUps(Scene& scene, const GameSceneOptions& options,
                                     Code::Game::Camera::CameraController& rig, Transform& parent) {
  const CameraRigContent content = LoadCameraRig(options.ContentDirectory / "cameras.json");
  using Rig = Code::Game::Camera::CameraController;
  const std::pair<const char*, VirtualCamera * Rig::*> cameras[] = {
      {"mainCamera", &Rig::mainCamera},
      {"clothingCamera", &Rig::clothingCamera},
      {"footballCamera", &Rig::footballCamera},
      {"faceCamera", &Rig::faceCamera},
      {"backNumberCamera", &Rig::backNumberCamera},
      {"middleCameraOne", &Rig::middleCameraOne},
      {"middleCameraTwo", &Rig::middleCameraTwo}};
  // The rig's field for a camera name, or null for a name the rig does not know.
  const auto slot = [&](const std::string& name) -> VirtualCamera** {
    for (const auto& [key, field] : cameras)
      if (name == key) return &(rig.*field);
    return nullptr;
  };
  const auto camera = [&](const std::string& name) -> VirtualCamera* {
    VirtualCamera** field = slot(name);
    return field ? *field : nullptr;
  };
  for (const CameraShotDef& shot : content.Cameras) {
    VirtualCamera** field = slot(shot.Name);
    if (!field || shot.Name == "mainCamera") {
      Debug::LogWarning("cameras.json: \"" + shot.Name + "\" is no close-up of the camera rig");
      continue;
    }
    GameObject& object = scene.CreateObject(shot.Name, &parent);
    object.transform().SetPosition(shot.Position);
    object.transform().SetRotation(Quaternion::LookRotation(shot.Target - shot.Position));
    VirtualCamera& close = object.AddComponent<VirtualCamera>();
    close.FieldOfView = shot.FieldOfView;
    close.SetEnabled(false);
    *field = &close;
  }

  const std::pair<const char*, CameraTimeline * Rig::*> timelines[] = {
      {"mainToClothingTimeline", &Rig::mainToClothingTimeline},
      {"mainToFootballTimeline", &Rig::mainToFootballTimeline},
      {"clothingToMainTimeline", &Rig::clothingToMainTimeline},
      {"clothingToFaceTimeline", &Rig::clothingToFaceTimeline},
      {"clothingToBackTimeline", &Rig::clothingToBackTimeline},
      {"faceToBackTimeline", &Rig::faceToBackTimeline},
      {"faceToClothingTimeline", &Rig::faceToClothingTimeline},
      {"faceToMainTimeline", &Rig::faceToMainTimeline},
      {"backToFaceTimeline", &Rig::backToFaceTimeline},
      {"backToClothingTimeline", &Rig::backToClothingTimeline},
      {"backToMainTimeline", &Rig::backToMainTimeline},
      {"footballToMainTimeline", &Rig::footballToMainTimeline},
      {"footballToClothingTimeline", &Rig::footballToClothingTimeline}};
  for (const CameraTimelineDef& def : content.Timelines) {
    CameraTimeline* Rig::*field = nullptr;
    for (const auto& [key, member] : timelines)
      if (def.Name == key) field = member;
    VirtualCamera* to = camera(def.To);
    if (!field || !to) {
      Debug::LogWarning("cameras.json: timeline \"" + def.Name +
                        "\" is not one of the rig's moves or ends at no known camera; skipped");
      continue;
    }
    GameObject& object = scene.CreateObject(def.Name, &parent);
    CameraTimeline& timeline = object.AddComponent<CameraTimeline>();
    timeline.From = camera(def.From);
    timeline.To = to;
    if (!def.Via.empty()) timeline.Via = camera(def.Via);
    timeline.Duration = def.Length;
    timeline.Easing = def.Easing;
    rig.*field = &timeline;
  }
  for (const auto& [key, member] : timelines)
    if (!(rig.*member)) Debug::LogWarning(std::string("Camera rig: no timeline \"") + key + "\"");
}

/// The main camera behind the footballer, driven by the camera rig's virtual camera on the ball.
[[gnu::noinline]] ::Camera& BuildCameras(Scene& scene, const GameSceneOptions& options,
                                         Parabola::Ball& ball) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetPosition({0, 3.4f, -7.5f});
  cameraObject.transform().SetRotation(Quaternion::Euler(14, 0, 0));
  ::Camera& camera = cameraObject.AddComponent<::Camera>();
  camera.Aspect = options.Aspect;
  camera.FieldOfView = 55;
  camera.FarClip = 900;
  cameraObject.AddComponent<CameraBrain>();

  GameObject& rig = scene.CreateObject("CameraRig");
  GameObject& main = scene.CreateObject("MainVirtualCamera", &rig.transform());
  main.transform().SetPosition({0, 3.4f, -7.5f});
  main.transform().SetRotation(Quaternion::Euler(14, 0, 0));
  VirtualCamera& follow = main.AddComponent<VirtualCamera>();
  follow.Follow = &ball.gameObject();
  follow.FollowOffset = {0, 3.3f, -8.1f};
  follow.XDamping = 0.6f;
  follow.YDamping = 0.8f;
  follow.ZDamping = 0;
  follow.Priority = 10;
  Code::Game::Camera::CameraController& controller =
      rig.AddComponent<Code::Game::Camera::CameraController>();
  controller.mainCamera = &follow;
  BuildCloseUps(scene, options, controller, rig.transform());
  return camera;
}

// --- the builders of BuildGameScene, one per subsystem, in the order the scene is made ---------

// The browser's build has no threads: there the sounds asked of a worker are made over frames,
// and the worker's code is left out of the download.
#ifdef __EMSCRIPTEN__
constexpr bool HasThreads = false;
#else
constexpr bool HasThreads = true;
#endif

/// What makes the sounds after the scene is built: a worker started after the second frame (the
/// desktop's way) or a workshop that works over frames (the browser's).
struct LaterSounds {
  std::unique_ptr<SoundWorker> Worker;
  std::unique_ptr<SoundWorkshop> Workshop;
};

/// The game's sounds, made the way the options ask: at once, or later by what `later` gets.
[[gnu::noinline]] GameSounds StartSounds(ESoundMaking making, LaterSounds& later) {
  switch (making) {
    case ESoundMaking::AtOnce:
      return MakeGameSounds();
    case ESoundMaking::OnAWorker:
      if (HasThreads) {
        later.Worker = std::make_unique<SoundWorker>();
        return later.Worker->Sounds();
      }
      [[fallthrough]];
    case ESoundMaking::OverFrames:
      later.Workshop = std::make_unique<SoundWorkshop>();
      return later.Workshop->Sounds();
  }
  return MakeGameSounds();
}

/// The content files the scene is made from.
struct SceneContent {
  CatalogueLists Catalogue;
  ShotTuning Tuning;
  TapContent Taps;
};

/// Reads the catalogue (with its pictures), the tuning and the tap models; physics takes the
/// tuned gravity.
[[gnu::noinline]] SceneContent LoadSceneContent(Scene& scene, const GameSceneOptions& options) {
  SceneContent content;
  content.Catalogue = LoadCatalogue(options.ContentDirectory / "catalogue.json");
  UISystem* ui = scene.TryService<UISystem>();
  item_pictures::AssignPictures(content.Catalogue,
                                ui ? ui->Atlas().SpritePixelsPerUnit() : MaxSpriteScale);
  content.Tuning = LoadShotTuning(options.ContentDirectory / "tuning.json");
  content.Taps = LoadTapContent(options.ContentDirectory / "tap_models.json");
  if (PhysicsWorld* physics = scene.TryService<PhysicsWorld>())
    physics->SetGravity(content.Tuning.Gravity);
  return content;
}

/// The model and the controller on one object, the model holding the catalogue, and the road.
struct Hub {
  GameModel& model;
  GameController& controller;
  Road& road;
};

[[gnu::noinline]] Hub BuildHub(Scene& scene, const CatalogueLists& catalogue, GameSceneRefs& refs) {
  GameObject& object = scene.CreateObject("GameController");
  GameModel& model = object.AddComponent<GameModel>();
  GameController& controller = object.AddComponent<GameController>();
  controller.Model = &model;
  Road& road = scene.CreateObject("Road").AddComponent<Road>();
  model.Coaches = catalogue.Coaches;
  model.Countries = catalogue.Countries;
  model.Footballs = catalogue.Footballs;
  model.Clothes = catalogue.Clothes;
  model.Bodies = catalogue.Bodies;
  model.PlayercardBackgrounds = catalogue.PlayercardBackgrounds;
  refs.Model = &model;
  refs.Controller = &controller;
  refs.Road = &road;
  return {model, controller, road};
}

/// The backend, the adverts, the sounds' players and, when the sounds are made later, the maker
/// that does it.
[[gnu::noinline]] void BuildServices(Scene& scene, const GameSceneOptions& options,
                                     const GameSounds& sounds, LaterSounds later) {
  scene.CreateObject("BackendService").AddComponent<BackendService>();
  scene.CreateObject("AdvertisementService")
      .AddComponent<AdvertisementService>(options.AdGameId)
      ._testMode = options.AdTestMode;
  BuildAudio(scene, sounds);
  if (later.Workshop)
    scene.CreateObject("SoundWorkshop").AddComponent<SoundWorkshopRunner>().Workshop =
        std::move(later.Workshop);
  if (HasThreads && later.Worker)
    scene.CreateObject("SoundWorker").AddComponent<SoundWorkerStarter>().Worker =
        std::move(later.Worker);
}

/// The studio that films the items for their buttons; it comes after the footballs have their
/// models on the ball.
[[gnu::noinline]] void BuildItemStudio(Scene& scene, const CatalogueLists& catalogue,
                                       FootballerParts& parts, Parabola::Ball& ball) {
  item_pictures::BuildPictureStudio(scene, catalogue, &parts).BallModels =
      ball.gameObject().GetComponent<meshes::MeshesOnFirstUse>();
}

/// The ball's flight path (its end point is the road's) and the steering.
[[gnu::noinline]] void BuildFlight(Scene& scene, const ShotTuning& tuning, Parabola::Ball& ball,
                                   Road& road) {
  ball.Path = &BuildPath(scene, tuning, ball, road.parabolaEndPoint);
  road.BallParabolaController = ball.Path;
  PlayerInputController& steering =
      scene.CreateObject("PlayerInputController").AddComponent<PlayerInputController>();
  steering.MinMaxPos = tuning.MinMaxPos;
  steering.ball = &ball;
}

/// The footballer who kicks, and the one who poses for the player card.
struct Footballers {
  GameObject& Player;
  AnimationController& PlayerAnimator;
  GameObject& CardPlayer;
};

/// The footballer stands behind the ball, facing down the road; a second one poses for the card.
/// The model dresses both.
[[gnu::noinline]] Footballers BuildFootballers(Scene& scene, const CatalogueLists& catalogue,
                                               GameModel& model, FootballerParts& parts) {
  GameObject& player =
      BuildPlayer(scene, "Player", catalogue, parts, {-0.35f, 0, -0.25f}, Quaternion::Identity());
  model.PlayerModel = &player.transform();
  AnimationController& playerAnimator = player.AddComponent<AnimationController>();
  SetupFootballerAnimation(playerAnimator);
  GameObject& cardPlayer = BuildPlayer(scene, "PlayerCardPlayer", catalogue, parts, {400, 0, 0},
                                       Quaternion::Euler(0, 180, 0));
  model.PlayerCardPlayerModel = &cardPlayer.transform();
  return {player, playerAnimator, cardPlayer};
}

/// The coaches, each on its own stage far off the road (filmed into its card's live picture);
/// the controller makes them react to the shot.
[[gnu::noinline]] void BuildCoaches(Scene& scene, const CatalogueLists& catalogue,
                                    GameController& controller, FootballerParts& parts) {
  for (std::size_t i = 0; i < catalogue.Coaches.size(); ++i) {
    const auto& coach = catalogue.Coaches[i];
    FootballerLook look;
    look.Name = coach->Name;
    const FootballerVariant body{"body", coach->Look.Tertiary, Color::FromHex(0x2B1A10),
                                 coach->Look.Secondary, "short"};
    const FootballerVariant kit{"kit", coach->Look.Primary, coach->Look.Secondary,
                                coach->Look.Primary, "plain"};
    GameObject& model = BuildFootballer(scene, look, {body}, {kit}, &parts);
    model.transform().SetPosition({-400.0f - 10.0f * static_cast<float>(i), 0, 0});
    AnimationController& animator = model.AddComponent<AnimationController>();
    SetupCoachAnimation(animator);
    controller.CoachAnimators.push_back(&animator);
  }
}

/// The tap: its models, the bar's arrow and the footballer who kicks.
[[gnu::noinline]] TimedTap::TimedTapController& BuildTap(Scene& scene, const TapContent& taps,
                                                         AnimationController& kicker) {
  TimedTap::TimedTapController& tap =
      scene.CreateObject("TimedTapController").AddComponent<TimedTap::TimedTapController>();
  tap.timedTapModels = taps.Models;
  tap.arrow = &BuildTapBar(scene, taps);
  tap.characterAnimator = &kicker;
  return tap;
}

/// The road: a short apron behind the kick spot, the first segment at the origin, and the
/// template the road copies at each spawn point.
[[gnu::noinline]] void BuildRoad(Scene& scene, const ShotTuning& tuning, Road& road) {
  auto materials = std::make_shared<WorldMaterials>(MakeWorldMaterials());
  GameObject& worldHolder = scene.CreateObject("WorldHolder");
  road.World =
      MakeRoadSegmentTemplate(tuning, materials, &worldHolder.AddComponent<SegmentWorkshop>());
  road.WorldHolder = &worldHolder.transform();
  // Behind the kick spot the road runs on a little, so the camera never looks past its start.
  GameObject& apron = scene.CreateObject("StartApron", &worldHolder.transform());
  apron.transform().SetPosition({0, 0, -StartApronLength});
  SegmentVisualDef apronLook;
  apronLook.Length = StartApronLength;
  apronLook.Road.Width = 30;
  BuildSegmentVisuals(scene, apronLook, *materials, &apron.transform());
  GameObject& firstSegment = road.World(scene);
  firstSegment.transform().SetParent(&worldHolder.transform(), false);
  road.WorldSegmentSpawnPoint = &firstSegment.transform().Find("SpawnPoint")->gameObject();
}

/// What the customisation menus show in the world: the painted pictures (first needed by the
/// player-card menu, whose opening gives them time), the ball the football menu dresses, and the
/// footballer the character menu zooms on, with the lettering on his shirt.
[[gnu::noinline]] void ConnectMenusToTheWorld(Scene& scene, const CatalogueLists& catalogue,
                                              GameController& controller,
                                              const Parabola::Ball& ball,
                                              const Footballers& footballers) {
  item_pictures::PicturePainter& painter = item_pictures::BuildPicturePainter(scene, catalogue);
  const UI::PlayercardMenuUIController* cardMenu = controller.PlayercardMenuUIController;
  painter.StartWhen = [cardMenu] { return cardMenu && cardMenu->IsOpen(); };
  controller.FootballMenuUIController->ballRenderer =
      ball.meshTransform->gameObject().GetComponent<MeshRenderer>();
  UI::CharacterMenuUIController& characterMenu = *controller.characterMenuUIController;
  characterMenu.characterAnimator = &footballers.PlayerAnimator;
  ShirtPrintDef name;
  name.Name = "BackName";
  name.Height = 0.415f;
  name.Size = {0.3f, 0.075f};
  name.HalfWidth = 0.242f;
  name.HalfDepth = 0.143f;
  name.PixelsWide = 384;
  name.PixelsHigh = 96;
  characterMenu.backName = BuildShirtPrint(scene, footballers.Player, name);
  ShirtPrintDef number;
  number.Name = "BackNumber";
  characterMenu.backNmbr = BuildShirtPrint(scene, footballers.Player, number);
}

}  // namespace

GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options) {
  GameSceneRefs refs;
  LaterSounds later;
  const GameSounds sounds = StartSounds(options.Sounds, later);
  scene.BeginLoad();
  DefineLayers(scene);
  const SceneContent content = LoadSceneContent(scene, options);
  const Hub hub = BuildHub(scene, content.Catalogue, refs);
  BuildServices(scene, options, sounds, std::move(later));

  // The player, the card's player and the picture studio's model wear the same looks: they share
  // their part meshes.
  FootballerParts footballerParts;
  Parabola::Ball& ball = BuildBall(scene, content.Tuning, content.Catalogue);
  BuildItemStudio(scene, content.Catalogue, footballerParts, ball);
  BuildFlight(scene, content.Tuning, ball, hub.road);
  const Footballers footballers =
      BuildFootballers(scene, content.Catalogue, hub.model, footballerParts);
  BuildCoaches(scene, content.Catalogue, hub.controller, footballerParts);
  TimedTap::TimedTapController& tap = BuildTap(scene, content.Taps, footballers.PlayerAnimator);
  refs.MainCamera = &BuildCameras(scene, options, ball);
  BuildRoad(scene, content.Tuning, hub.road);

  BuildScreens(scene, hub.controller, refs, *tap.arrow, content.Taps.Zones, ball);
  BuildCardFootballerCamera(scene, footballers.CardPlayer.transform(), ball, hub.controller);
  ConnectMenusToTheWorld(scene, content.Catalogue, hub.controller, ball, footballers);
  scene.EndLoad();
  return refs;
}
