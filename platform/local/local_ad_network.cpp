/*
 * Plays pretend adverts inside the game's own UI, so the whole advert flow can run without a real
 * network. After Initialize, RunStage counts down the load time of the placements and announces
 * the ones that become ready. Show uses up a ready placement and either ends at once, as the test
 * mode asks, or builds an overlay that Tick updates frame by frame. The end goes through Finish,
 * which clears `showing`, restarts the load and reports the result. At most one advert is up at a
 * time, and `showing` holds its state.
 */
#include "platform/local/local_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace {

constexpr int AdvertSortOrder = 1000;  // above every screen and popup of the game
constexpr Color Night = Color::FromHex(0x0F172A);
constexpr Color Dusk = Color::FromHex(0x312E81);
constexpr Color Sun = Color::FromHex(0xFFB020);
constexpr Color Grass = Color::FromHex(0x2DBE55);
constexpr Color Glass{1, 1, 1, 0.16f};

// Both anchors get the same point, so the node keeps the given size and does not stretch with its
// parent.
RectTransform& Node(Scene& scene, RectTransform& parent, std::string name, Vector2 anchor,
                    Vector2 size, Vector2 position) {
  RectTransform& rect = CreateUIObject(scene, std::move(name), &parent);
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

Text& Label(Scene& scene, RectTransform& parent, std::string name, std::string_view text,
            float size, Vector2 anchor, Vector2 box, Vector2 position, Color color) {
  Text& label = Node(scene, parent, std::move(name), anchor, box, position)
                    .gameObject()
                    .AddComponent<Text>(text, size, color);
  // Long text may shrink to half the asked size: a 96 title goes down to 48 at the least.
  label.BestFit = true;
  label.MinFontSize = size / 2;
  return label;
}

// The corner radius is half the height, capped at 48: a 96 high button gets 48, and a 150 high one
// also gets 48, not 75. Without a sprite library the face is an image with no sprite, and the
// button still works.
Button& LabelledButton(Scene& scene, SpriteLibrary* sprites, RectTransform& parent,
                       std::string_view name, std::string_view text, Vector2 anchor, Vector2 size,
                       Vector2 position, Color color) {
  RectTransform& rect = Node(scene, parent, std::string(name), anchor, size, position);
  Image& face = rect.gameObject().AddComponent<Image>(
      sprites ? sprites->RoundedRect(std::min(size.y / 2, 48.0f)) : nullptr, color);
  Button& button = rect.gameObject().AddComponent<Button>();
  button.TargetGraphic = &face;
  Label(scene, rect, std::string(name) + " Label", text, size.y * 0.45f, {0.5f, 0.5f}, size, {},
        Color::White());
  return button;
}

}  // namespace

// Matches exactly, case included, and gives nothing for other text. The spellings are the ones
// ToString returns, so change both together.
std::optional<ETestAdMode> ParseTestAdMode(std::string_view text) {
  if (text == "normal") return ETestAdMode::NORMAL;
  if (text == "fail") return ETestAdMode::FAIL;
  if (text == "no-fill") return ETestAdMode::NO_FILL;
  if (text == "at-once") return ETestAdMode::AT_ONCE;
  return std::nullopt;
}

const char* ToString(ETestAdMode mode) {
  switch (mode) {
    case ETestAdMode::NORMAL:
      return "normal";
    case ETestAdMode::FAIL:
      return "fail";
    case ETestAdMode::NO_FILL:
      return "no-fill";
    case ETestAdMode::AT_ONCE:
      return "at-once";
  }
  return "unknown";
}

LocalAdNetwork::LocalAdNetwork(Scene& s, LocalAdSettings adSettings)
    : scene(s), settings(std::move(adSettings)) {
  // Finiteness is tested first because std::max would let a NaN through, and a NaN countdown never
  // passes the checks against 0. NaN, infinity and -2 all become 0.
  settings.LoadDelay = std::isfinite(settings.LoadDelay) ? std::max(settings.LoadDelay, 0.0f) : 0;
  settings.AdvertSeconds =
      std::isfinite(settings.AdvertSeconds) ? std::max(settings.AdvertSeconds, 0.0f) : 0;
  Register(scene);
  // The stage runs from construction on, but RunStage does nothing until Initialize has been
  // called.
  scene.AddStage(EFrameStage::TWEENS, *this);
}

LocalAdNetwork::~LocalAdNetwork() {
  scene.RemoveStage(*this);
  Unregister();
}

void LocalAdNetwork::Initialize(std::string_view id, bool test) {
  // Only the first call counts; a later one with another id changes nothing and adds no placements
  // twice.
  if (initialized) return;
  initialized = true;
  gameId = id;
  testMode = test;
  if (!testMode)
    Debug::Log("Ads: the local network only has test adverts; serving those for game " + gameId);
  for (const std::string& placementId : settings.Placements)
    placements.push_back({placementId, settings.LoadDelay});
}

// Null for an unknown id. The pointer leads into the `placements` vector, so it holds only as long
// as nothing is added there; Initialize fills the list once.
LocalAdNetwork::Placement* LocalAdNetwork::Find(std::string_view placementId) {
  for (Placement& p : placements)
    if (p.Id == placementId) return &p;
  return nullptr;
}

const LocalAdNetwork::Placement* LocalAdNetwork::Find(std::string_view placementId) const {
  for (const Placement& p : placements)
    if (p.Id == placementId) return &p;
  return nullptr;
}

bool LocalAdNetwork::IsReady(std::string_view placementId) const {
  const Placement* placement = Find(placementId);
  // While an advert is up, even other loaded placements count as not ready, which matches what
  // Show accepts.
  return placement && placement->Ready && !showing;
}

void LocalAdNetwork::RunStage(Scene&, float deltaTime) {
  if (!initialized) return;
  Tick(deltaTime);
  if (showing) return;  // nothing loads while an advert is up
  for (Placement& placement : placements) Load(placement, deltaTime);
}

// Reports a placement once per load. With a delay of 1 second and frames of 0.4, LoadLeft goes
// 0.6, 0.2, -0.2, so it is ready on the third frame; a delay of 0 makes it ready on the first.
void LocalAdNetwork::Load(Placement& placement, float deltaTime) {
  if (placement.Ready || placement.NoFillReported) return;
  placement.LoadLeft -= deltaTime;
  if (placement.LoadLeft > 0) return;
  if (settings.Mode == ETestAdMode::NO_FILL) {
    // Nothing here clears this again, so the placement stays empty and the error is not repeated
    // every frame.
    placement.NoFillReported = true;
    NotifyError("No fill for placement " + placement.Id);
    return;
  }
  // Set before the notice, so a listener that calls Show straight away finds the placement ready.
  placement.Ready = true;
  NotifyReady(placement.Id);
}

void LocalAdNetwork::Show(std::string_view placementId) {
  Placement* placement = Find(placementId);
  if (!initialized || !placement || !placement->Ready || showing) {
    NotifyError("Placement " + std::string(placementId) + " is not ready");
    // A refused call still gets a finished notice after the error, so a caller waiting for the end
    // of the advert is not left hanging.
    NotifyFinished(placementId, EShowResult::FAILED);
    return;
  }
  // The load is used up before anyone is told, and `showing` is filled, so a second Show made from
  // the started notice is refused.
  placement->Ready = false;
  showing = Showing{};  // aggregate: clang will not default-construct a nested struct here
  showing->PlacementId = placement->Id;
  showing->Remaining = settings.AdvertSeconds;
  NotifyStarted(placement->Id);
  // These two modes end before an overlay exists. Finish copes, since it destroys the overlay only
  // when there is one.
  if (settings.Mode == ETestAdMode::AT_ONCE) return Finish(EShowResult::COMPLETED);
  if (settings.Mode == ETestAdMode::FAIL) {
    NotifyError("The test advert for " + placement->Id + " could not be played");
    return Finish(EShowResult::FAILED);
  }
  BuildOverlay(*showing);
  // Sets the first countdown text and the button states now, not a frame later. With AdvertSeconds
  // at 0 the advert opens already done.
  Tick(0);
}

void LocalAdNetwork::Tick(float deltaTime) {
  if (!showing) return;
  showing->Remaining -= deltaTime;
  // Running out of time does not end the advert: it stays up until CLOSE is pressed, and Remaining
  // goes on below zero.
  const bool done = showing->Remaining <= 0;
  // Rounded up, so 4.2 seconds left reads 5 and 0.1 reads 1; a 0 is never shown.
  if (Text* countdown = showing->Countdown.Get())
    countdown->SetText(done ? std::string("Reward earned!")
                            : "Reward in " +
                                  std::to_string(static_cast<int>(std::ceil(showing->Remaining))));
  // With 3 of 5 seconds left the bar is at 0.4. The clamp holds it at 1 once time is over, and a
  // length of 0 gives a full bar without dividing by zero.
  if (Image* progress = showing->Progress.Get())
    progress->FillAmount =
        settings.AdvertSeconds > 0
            ? std::clamp(1 - showing->Remaining / settings.AdvertSeconds, 0.0f, 1.0f)
            : 1.0f;
  // SKIP and CLOSE swap on the same flag, so one of them is up at a time and the player always has
  // a way out.
  if (Button* skip = showing->Skip.Get()) skip->gameObject().SetActive(!done);
  if (Button* close = showing->Close.Get()) close->gameObject().SetActive(done);
}

void LocalAdNetwork::Finish(EShowResult result) {
  if (!showing) return;
  // Copied because the reset below destroys the string, which is still needed for the reload and
  // the notice.
  const std::string placementId = showing->PlacementId;
  if (GameObject* overlay = showing->Overlay.Get()) scene.Destroy(*overlay);
  showing.reset();
  // The wait for the next advert starts when this one ends, with the full delay.
  if (Placement* placement = Find(placementId)) placement->LoadLeft = settings.LoadDelay;
  Debug::Log("Ads: test advert " + placementId + " " + ToString(result));
  // Told last, when `showing` is clear, so a listener may show another loaded placement right
  // away.
  NotifyFinished(placementId, result);
}

// Builds the advert's screen and leaves in `show` the handles that Tick and Finish work through.
// Without a UISystem there are no sprites, and the images are made without them.
void LocalAdNetwork::BuildOverlay(Showing& show) {
  UISystem* ui = scene.TryService<UISystem>();
  SpriteLibrary* sprites = ui ? &ui->Sprites() : nullptr;
  Canvas& canvas = Canvas::Create(scene, "TestAdvert", AdvertSortOrder, 0.5f);
  show.Overlay = &canvas.gameObject();
  RectTransform& root = *canvas.GetComponent<RectTransform>();

  // The backdrop takes every tap, so nothing of the game underneath can be pressed.
  RectTransform& backdrop = CreateUIObject(scene, "AdBackdrop", &root);
  backdrop.Stretch();
  backdrop.SetCoversWholeScreen(true);
  Image& sky = backdrop.gameObject().AddComponent<Image>(nullptr, Dusk);
  sky.UseGradient = true;
  sky.BottomColor = Night;

  RectTransform& badge = Node(scene, root, "AdBadge", {0, 1}, {220, 80}, {150, -90});
  badge.gameObject().AddComponent<Image>(sprites ? sprites->RoundedRect(40) : nullptr, Sun);
  Label(scene, badge, "AdBadge Label", "TEST AD", 40, {0.5f, 0.5f}, {200, 70}, {}, Night);

  Label(scene, root, "AdTitle", "YOUR ADVERT HERE", 96, {0.5f, 1}, {960, 130}, {0, -330},
        Color::White())
      .OutlineWidth = 4;
  Label(scene, root, "AdSubtitle", "A rewarded video of the test network", 44, {0.5f, 1}, {960, 70},
        {0, -440}, Color(1, 1, 1, 0.75f));

  // A big pulsing play disc where the video would be.
  RectTransform& disc = Node(scene, root, "AdPicture", {0.5f, 0.5f}, {560, 560}, {0, 60});
  disc.gameObject().AddComponent<Image>(sprites ? sprites->Circle(256) : nullptr, Sun);
  RectTransform& play = Node(scene, disc, "AdPicture Icon", {0.5f, 0.5f}, {300, 300}, {24, 0});
  Image& icon = play.gameObject().AddComponent<Image>(
      sprites ? sprites->Icon(EIcon::PLAY) : nullptr, Color::White());
  icon.PreserveAspect = true;
  icon.SetRaycastTarget(false);
  // The pulse is decoration: without a Tweens service the disc stands still and the advert runs
  // the same.
  if (Tweens* tweens = scene.TryService<Tweens>())
    tweens->Scale(disc.transform(), 1.06f, 0.6f)
        .SetEase(EEase::IN_OUT_SINE)
        .SetLoops(-1, ELoopType::YOYO);

  // Created empty; the Tick(0) that follows in Show writes the text.
  show.Countdown =
      &Label(scene, root, "AdCountdown", "", 64, {0.5f, 0}, {900, 90}, {0, 520}, Color::White());
  RectTransform& track = Node(scene, root, "AdProgressTrack", {0.5f, 0}, {800, 28}, {0, 440});
  track.gameObject().AddComponent<Image>(sprites ? sprites->RoundedRect(14) : nullptr, Glass);
  RectTransform& fill = CreateUIObject(scene, "AdProgress", &track);
  fill.Stretch();
  Image& bar = fill.gameObject().AddComponent<Image>(nullptr, Grass);
  bar.FillAmount = 0;
  show.Progress = &bar;

  Button& skip = LabelledButton(scene, sprites, root, SkipButtonName, "SKIP", {1, 1}, {220, 96},
                                {-150, -90}, Glass);
  // SKIP acts the moment a finger lands on it: a press made as the countdown ends must not lose
  // SKIP under the finger and leave the advert to pay on the next tap (on CLOSE).
  skip.ClickOnPress = true;
  skip.AddListener([this] { Finish(EShowResult::SKIPPED); });
  show.Skip = &skip;
  Button& close = LabelledButton(scene, sprites, root, CloseButtonName, "CLOSE", {0.5f, 0},
                                 {560, 150}, {0, 250}, Grass);
  // When the overlay is used, this button is the only way to COMPLETED. It starts hidden, and Tick
  // brings it up when the time has run out.
  close.AddListener([this] { Finish(EShowResult::COMPLETED); });
  close.gameObject().SetActive(false);
  show.Close = &close;
}
