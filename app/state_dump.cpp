/*
 * Builds one JSON object from a running world, section by section. The values come from the
 * references the world holds, from services looked up in its scene, and from controllers reached
 * through their own static Registered() or Instance(). Sections whose source is absent, such as
 * ball, tapBar, advert or board, are left out whole, so a reader has to test for the key before
 * using it. A few keys stay and carry an empty value instead: profile and boardLink can be null,
 * and drawCalls can be 0.
 */
#include "app/state_dump.h"

#include "app/layout_report.h"

#include "core/backend_service.h"
#include "core/base_ui_controller.h"
#include "core/game_model.h"
#include "game/game_controller.h"
#include "kick/arrow_controller.h"
#include "kick/ball.h"
#include "kick/player_input_controller.h"
#include "kick/road.h"
#include "kick/timed_tap_controller.h"
#include "platform/input.h"
#include "platform/local/local_ad_network.h"
#include "platform/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "screens/board_ui_controller.h"
#include "screens/game_over_ui_controller.h"
#include "screens/rewarded_video_ad_button.h"
#include "screens/ui_controller.h"

// Uses the world at once, so it must be fully built; the web page's longshot_dump_state answers
// "{}" until its application is ready for this reason.
Json DumpGameState(GameWorld& world, const Renderer* renderer) {
  Json state = Json::object();
  const GameSceneRefs& refs = world.Refs();
  const Code::Game::GameModel* model = refs.Model;
  state["frames"] = world.GetScene().Time().FrameCount;
  state["time"] = world.GetScene().Time().Time;
  // ToJson gives text; parsing it nests the profile as a value rather than as one quoted string.
  // Without a model or a profile the key stays, as null.
  state["profile"] = model && model->PlayerData ? Json::parse(model->PlayerData->ToJson()) : Json();
  // Starts as an object so that a world with no screens gives {} and not null. Screens are keyed
  // by name, so of two with the same name the later one's state is kept.
  Json screens = Json::object();
  for (const Code::Game::Base::BaseUIController* screen : refs.Screens)
    screens[screen->Name()] = screen->IsOpen();
  state["screens"] = screens;
  if (const auto* ball = Code::Game::Parabola::Ball::Registered()) {
    const Vector3 p = ball->transform().Position();
    state["ball"] = {{"position", {p.x, p.y, p.z}}, {"inPlay", ball->hasBeenKicked}};
    // The last shot is read from the ball, so lastShot is missing whenever ball is. Within it,
    // timing needs a tap controller with a current model, and segmentsSpawned needs a road.
    Json shot = Json::object();
    const auto* tap = Code::Game::TimedTap::TimedTapController::Registered();
    if (tap && tap->CurrentModel()) shot["timing"] = static_cast<int>(tap->CurrentModel()->Timing);
    shot["distance"] = ball->DistanceText();
    shot["rawDistance"] = ball->ShotEndZ();
    shot["goal"] = ball->HitGoal();
    shot["specialCoin"] = ball->ReceiveSpecialCurrency();
    shot["reward"] = ball->lastCurrencyReward;
    shot["distanceReward"] = ball->DistanceReward();
    shot["newBest"] = ball->SetNewBest();
    shot["rewardText"] = ball->RewardText();
    shot["ended"] = ball->grounded;
    if (refs.Road) shot["segmentsSpawned"] = refs.Road->SegmentsSpawned();
    state["lastShot"] = shot;
  }
  if (const auto* tap = Code::Game::TimedTap::TimedTapController::Registered(); tap && tap->arrow) {
    static constexpr const char* colours[] = {"RED", "YELLOW", "ORANGE", "ORANGEYELLOW"};
    // The enum's value is the index into the names, so their order must follow the enum: value 1
    // reads "YELLOW". A value of 4 or more reads "?", and so does a negative one, which the cast
    // to an unsigned type makes huge. A fifth name needs the bound of 4 raised too.
    const auto colour = static_cast<std::size_t>(tap->arrow->CurrentOverlappingColor());
    state["tapBar"] = {{"arrowColor", colour < 4 ? colours[colour] : "?"},
                       {"arrowMoving", tap->arrow->IsMoving()},
                       {"kicked", tap->BallIsKicked}};
  }
  if (const auto* steering = Code::Game::PlayerInputController::Registered())
    state["steering"] = {{"live", steering->TakeInput}, {"input", steering->input}};
  if (const Input* input = world.GetScene().TryService<Input>()) {
    const Vector2 at = input->PointerPosition();
    state["pointer"] = {{"held", input->PointerHeld()},
                        {"position", {at.x, at.y}},
                        {"screen", {input->ScreenWidth(), input->ScreenHeight()}}};
  }
  state["popups"] = Code::Game::UI::UIController::Instance().Shown();
  // The double-score offer and the test network's advert, as a player sees them.
  if (refs.Controller && refs.Controller->GameOverUIController &&
      refs.Controller->GameOverUIController->Scorex2) {
    const auto& offer = *refs.Controller->GameOverUIController->Scorex2;
    const Button* button = offer.GetButton();
    // Pressable asks for more than shown: the offer must be active with all its parents, have a
    // button, and that button must be interactable.
    state["offer"] = {
        {"shown", offer.gameObject().ActiveInHierarchy()},
        {"pressable", offer.gameObject().ActiveInHierarchy() && button && button->Interactable}};
  }
  // The cast gives null both when the scene has no ad network and when it has one of another kind;
  // either way there is no advert key.
  if (const auto* ads =
          dynamic_cast<const LocalAdNetwork*>(world.GetScene().TryService<AdNetwork>()))
    state["advert"] = {{"showing", ads->IsShowing()}, {"secondsLeft", ads->SecondsLeft()}};
  if (const BackendService* backend = BackendService::Registered())
    state["backend"] = {{"playerId", backend->ID()},
                        {"authenticated", backend->IsAuthenticated()},
                        {"restorePending", backend->IsRestorePending()}};
  // The board screen as a player reads it, and the game-over card's way to it.
  if (refs.Controller && refs.Controller->BoardUIController) {
    const Code::Game::UI::BoardUIController& board = *refs.Controller->BoardUIController;
    // An array from the start, so an empty board gives [] and not null.
    Json rows = Json::array();
    for (const BoardRow& row : board.ShownRows())
      rows.push_back({{"rank", row.Rank},
                      {"name", row.Name},
                      {"country", row.Country},
                      {"score", row.Score},
                      {"hidden", row.Hidden}});
    state["board"] = {{"tab", board.ShownTab() == EBoardPeriod::THIS_WEEK ? "week" : "all"},
                      {"rows", rows},
                      {"ownRow", board.OwnRow()},
                      {"subtitle", board.SubtitleText()},
                      {"status", board.StatusText()},
                      {"message", board.MessageText()},
                      {"scroll", board.ScrollPosition()}};
  }
  if (refs.Controller && refs.Controller->GameOverUIController) {
    const Code::Game::UI::GameOverUIController& over = *refs.Controller->GameOverUIController;
    // The link counts as shown only if its parents are active too. A hidden link gives null, while
    // a missing game-over controller leaves the key out.
    const bool shown = over.boardLink && over.boardLink->gameObject().ActiveInHierarchy();
    state["boardLink"] = shown && over.boardLinkText ? Json(over.boardLinkText->GetText()) : Json();
  }
  // May be null, and failedWrites is then 0, the same as when no write has failed.
  const StoredSettings* settings = world.GetScene().TryService<StoredSettings>();
  if (model && model->PlayerData)
    state["progress"] = {{"temporary", model->PlayerData->IsTemporary()},
                         {"failedSaves", model->FailedSaves()},
                         {"failedWrites", settings ? settings->WriteFailures() : 0},
                         {"notices", model->Notices()}};
  // Always present: a scene without a UISystem gives a screen of [0, 0] and no nodes.
  state["layout"] = ReportLayout(world.GetScene());
  state["drawCalls"] = renderer ? renderer->DrawCalls() : 0;
  return state;
}
