/*
 * Keeps two flags, which card is in front and whether the carousel is open, and moves the cards
 * and the panel to match. Button listeners start either a card swap or a fill routine; a fill
 * first lowers an open carousel, waits, rebuilds its items, then raises it while the cards are
 * lifted clear. Closing the screen sends cards and carousel back to their places, and the next
 * opening resets the selectors and the front-card flag. Without a tween service the flags still
 * change but nothing moves.
 */
#include "customisation/playercard_menu_ui_controller.h"

#include <algorithm>

#include "core/game_model.h"
#include "customisation/unlockable_card_bg_button.h"
#include "customisation/unlockable_coach_button.h"
#include "customisation/unlockable_country_button.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
void SetShown(Button* button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}
void SetInteractable(Button* button, bool interactable) {
  if (button) button->Interactable = interactable;
}
void SetShown(RectTransform* node, bool shown) {
  if (node) node->gameObject().SetActive(shown);
}
Vector2 AnchoredOf(const RectTransform* marker) {
  return marker ? marker->AnchoredPosition() : Vector2{};
}
}  // namespace

Tweens* PlayercardMenuUIController::TweensOrNull() const { return scene().TryService<Tweens>(); }

void PlayercardMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  Close(0);
  AddListeners();
  // The panel's anchored Y at this moment becomes the closed position to which each later slide
  // down returns.
  if (ScrollViewContainer) scrollViewStartPos = ScrollViewContainer->AnchoredPosition().y;
  if (playercardHolder) playercardStartPos = playercardHolder->AnchoredPosition().y;
}

void PlayercardMenuUIController::AddListeners() {
  ItemButtons.OnCountryChosen.AddListener([this] { CloseScrollView(); });
  if (mainMenu)
    mainMenu->AddListener([this] {
      AskFor(Base::EScreen::MAIN_MENU);
      SetInteractable(CountrySelect, true);
    });
  if (PlayercardBGSelect)
    PlayercardBGSelect->AddListener([this] {
      OpenCarousel("Card Backgrounds", &PlayercardMenuUIController::AddCardBackgrounds);
      SetInteractable(CountrySelect, true);
      SetShown(CoachCardSelect, false);
    });
  if (CountrySelect)
    CountrySelect->AddListener([this] {
      OpenCarousel("Countries", &PlayercardMenuUIController::AddCountries);
      // The selector of the carousel now being filled is disabled, so a second tap cannot start
      // the same fill again. Choosing another carousel or closing this one enables it again.
      SetInteractable(CountrySelect, false);
      SetShown(CoachCardSelect, false);
    });
  if (CoachSelect)
    CoachSelect->AddListener([this] {
      OpenCarousel("Coaches", &PlayercardMenuUIController::AddCoaches);
      SetInteractable(CoachSelect, false);
      SetShown(playercardHolder, false);
    });
  if (CoachCardSelect)
    CoachCardSelect->AddListener([this] {
      // A tap on the card already in front is ignored. The flag flips as soon as the swap starts,
      // not when it ends, so a tap on the other card during the move already counts as a swap
      // back.
      if (!playerSelected) return;
      SwapCards(false, MoveTime);
      playerSelected = false;
      SetSelectorsFor(false);
    });
  if (PlayerCardSelect)
    PlayerCardSelect->AddListener([this] {
      if (playerSelected) return;
      SwapCards(true, MoveTime);
      playerSelected = true;
      SetSelectorsFor(true);
    });
  if (bgPannel) bgPannel->AddListener([this] { CloseScrollView(); });
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
}

void PlayercardMenuUIController::OpenCarousel(const char* title,
                                              Routine (PlayercardMenuUIController::*fill)()) {
  // The title changes at once, even while the previous carousel is still sliding down; the items
  // follow later in the routine.
  if (carousselTitle) carousselTitle->SetText(title);
  StartRoutine((this->*fill)());
}

void PlayercardMenuUIController::SetSelectorsFor(bool playerInFront) {
  SetShown(CoachSelect, !playerInFront);
  SetShown(CountrySelect, playerInFront);
}

// With the player card in front, both scales are 1, the coach card goes to the upper position and
// the player card to the lower. With the coach in front the positions are exchanged and the scales
// are 1.5 and 0.75. Changing playerSelected is left to the caller.
Sequence PlayercardMenuUIController::SwapCards(bool playerInFront, float duration) {
  Tweens* tweens = TweensOrNull();
  if (!tweens || !CoachCardSelect || !PlayerCardSelect || !playercardHolder) return {};
  // The card coming to the front is drawn over the other one from the start of the move.
  Transform& front = playerInFront ? playercardHolder->transform() : CoachCardSelect->transform();
  front.SetParent(front.Parent(), false);
  RectTransform* coachCard = CoachCardSelect->GetComponent<RectTransform>();
  Sequence group = tweens->CreateSequence();
  group
      .Append(tweens->Scale(CoachCardSelect->transform(), playerInFront ? 1.0f : CoachInFrontScale,
                            duration))
      .Join(tweens->Scale(PlayerCardSelect->transform(), playerInFront ? 1.0f : PlayerBehindScale,
                          duration));
  if (coachCard)
    group.Join(tweens->AnchorPos(
        *coachCard, AnchoredOf(playerInFront ? uppercardPos : lowercardPos), duration));
  group.Join(tweens->AnchorPos(*playercardHolder,
                               AnchoredOf(playerInFront ? lowercardPos : uppercardPos), duration));
  return group;
}

Routine PlayercardMenuUIController::AddCountries() {
  return Fill<UnlockableCountryButton>(Model->Countries, countryButtonTemplate);
}

Routine PlayercardMenuUIController::AddCoaches() {
  return Fill<UnlockableCoachButton>(Model->Coaches, coachButtonTemplate);
}

Routine PlayercardMenuUIController::AddCardBackgrounds() {
  return Fill<UnlockableCardBGButton>(Model->PlayercardBackgrounds, cardButtonTemplate);
}

// The list and the template are held by reference across the wait below, so both must outlive the
// routine. The callers pass the model's own lists and this screen's template fields, never
// temporaries.
template <class ItemButton, class Item>
Routine PlayercardMenuUIController::Fill(const std::vector<std::shared_ptr<Item>>& items,
                                         const SceneTemplate& recipe) {
  Tweens* tweens = TweensOrNull();
  if (scrollviewContainerOpen) {
    if (tweens && ScrollViewContainer)
      tweens->AnchorPosY(*ScrollViewContainer, scrollViewStartPos, MoveTime);
    LiftCards(false, MoveTime);
    // The old items stay in place until the panel is down, so they are not seen to vanish. A
    // carousel that is closed already skips this second and is filled straight away.
    co_await WaitForSeconds{MoveTime};
    scrollviewContainerOpen = false;
  }
  // Checked only after the slide down, so a missing template still leaves the old carousel closed
  // and its items untouched.
  if (!scrollViewContentHolder || !recipe) {
    Debug::LogWarning("PlayercardMenuUIController: no carousel or button template to fill");
    co_return;
  }
  // A refilled carousel starts at its first item, not where the last one was left scrolled.
  if (Transform* viewport = scrollViewContentHolder->Parent())
    if (ScrollRect* scroll = viewport->gameObject().GetComponent<ScrollRect>())
      scroll->SetHorizontalNormalizedPosition(0);
  // Counting down keeps the remaining indices valid whether or not a destroyed child leaves the
  // list at once: with three children it visits 2, 1, 0.
  for (int i = scrollViewContentHolder->ChildCount() - 1; i >= 0; --i)
    scene().Destroy(scrollViewContentHolder->GetChild(i).gameObject());
  for (const std::shared_ptr<Item>& item : items) {
    GameObject& copy = scene().Instantiate(recipe, Vector3::Zero(), Quaternion::Identity(),
                                           scrollViewContentHolder);
    // A copy without the expected component stays in the carousel uninitialised; only the warning
    // tells of it.
    if (ItemButton* button = copy.GetComponent<ItemButton>())
      button->Initialize(item, Model, &ItemButtons);
    else
      Debug::LogWarning("PlayercardMenuUIController: the template " + copy.Name() +
                        " makes no item button of the kind the carousel needs");
  }
  if (ScrollViewContainer) {
    // Opening the screen deactivates the panel, so it must be made active again before it slides
    // up.
    ScrollViewContainer->gameObject().SetActive(true);
    if (tweens) tweens->AnchorPosY(*ScrollViewContainer, OpenCarouselY, MoveTime);
  }
  LiftCards(true, MoveTime);
  scrollviewContainerOpen = true;
}

void PlayercardMenuUIController::LiftCards(bool open, float duration) {
  Tweens* tweens = TweensOrNull();
  if (!cardLift || !tweens) return;
  float lift = 0, scale = 1;
  if (open) CardsClearOfCarousel(lift, scale);
  // Stops a lift still under way, which would otherwise go on writing the same position and scale
  // as the new one.
  lifting.Kill();
  // The same length and easing as the carousel's slide: the card's lower edge stays above the
  // carousel's top all the way.
  lifting = tweens->CreateSequence();
  lifting.Append(tweens->AnchorPosY(*cardLift, lift, duration))
      .Join(tweens->Scale(cardLift->transform(), scale, duration));
}

// Works out the resting place from where things will be, not where they are in mid-slide. The
// results stay at lift 0 and scale 1 when a needed node is missing or there is no room.
void PlayercardMenuUIController::CardsClearOfCarousel(float& lift, float& scale) const {
  lift = 0;
  scale = 1;
  const RectTransform* layer = cardLift ? cardLift->ParentRect() : nullptr;
  const RectTransform* front =
      playerSelected ? playercardHolder
                     : (CoachCardSelect ? CoachCardSelect->GetComponent<RectTransform>() : nullptr);
  const RectTransform* ceilingNode =
      PlayercardBGSelect ? PlayercardBGSelect->GetComponent<RectTransform>() : nullptr;
  if (!layer || !front || !ScrollViewContainer || !lowercardPos || !ceilingNode) return;
  // In screen pixels (y up). The front card at rest: at the lower position, at its front scale.
  const UIRect layerBox = layer->ScreenRect();
  // Measured on the parent of cardLift, which the lift does not move or scale, so a lift in
  // progress cannot distort the result. A layer 1080 pixels high and 540 units tall gives 2 pixels
  // per unit.
  const float unit = layerBox.Height / layer->Size().y;  // pixels per unit of the cards' space
  const float pivot = layerBox.Y + layerBox.Height / 2;  // cardLift scales about the layer's middle
  const float centre = pivot + lowercardPos->AnchoredPosition().y * unit;
  const float half = front->Size().y * (playerSelected ? 1 : CoachInFrontScale) * unit / 2;
  // The carousel's top once it is open, and the selectors' lower edge.
  const UIRect carousel = ScrollViewContainer->ScreenRect();
  const float carouselUnit = carousel.Height / ScrollViewContainer->Size().y;
  // The panel may still be down, so the distance left to travel is added to its present top. At
  // anchored Y -600 with 2 pixels per unit, that is (-165 + 600) * 2 = 870 pixels.
  const float carouselTop =
      carousel.Y + carousel.Height +
      (OpenCarouselY - ScrollViewContainer->AnchoredPosition().y) * carouselUnit;
  const float margin = LiftMargin * carouselUnit;
  const float room = ceilingNode->ScreenRect().Y - carouselTop - 2 * margin;
  // Without this exit the scale could become zero or negative, and the lift is divided by unit.
  if (room <= 0 || unit <= 0) return;
  // For example, with 1 pixel per unit, carousel top 300, margin 20 and selectors at 640, room is
  // 300. A card 400 high centred at 400 gets scale 0.75; about a pivot of 500 its bottom lands at
  // 275, so it rises 45 and spans 320 to 620.
  scale = std::min(1.0f, room / (2 * half));
  const float bottom = pivot + scale * (centre - half - pivot);
  const float up = carouselTop + margin - bottom;
  // A card that fits whole is only lifted, never lowered; a smaller one stands right above.
  lift = (scale < 1 ? up : std::max(0.0f, up)) / unit;
}

void PlayercardMenuUIController::CloseScrollView() {
  // Makes repeated background taps harmless. The flag drops at once while the slide still runs,
  // and the panel stays active below.
  if (!scrollviewContainerOpen) return;
  if (Tweens* tweens = TweensOrNull(); tweens && ScrollViewContainer)
    tweens->AnchorPosY(*ScrollViewContainer, scrollViewStartPos, MoveTime);
  LiftCards(false, MoveTime);
  scrollviewContainerOpen = false;
  if (playerSelected) {
    SetShown(CoachCardSelect, true);
    SetInteractable(CountrySelect, true);
  } else {
    SetShown(playercardHolder, true);
    SetInteractable(CoachSelect, true);
  }
}

Routine PlayercardMenuUIController::HandleScreenOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  SetShown(ScrollViewContainer, false);
  // The cards themselves were sent back by the previous closing; here only the flag and the
  // visible controls are made to agree with that. The canvas group is activated last, once the
  // state is consistent.
  playerSelected = true;
  SetShown(playercardHolder, true);
  SetShown(CoachCardSelect, true);
  SetInteractable(CoachSelect, true);
  SetInteractable(CountrySelect, true);
  SetSelectorsFor(true);
  SetCanvasGroupActive(true);
}

Routine PlayercardMenuUIController::HandleScreenClosing() {
  // The group is switched off before the wait, and the layout is reset after it, so the reset does
  // not disturb the closing animation. The lift and carousel are reset with zero duration, while
  // the swap takes its usual time.
  SetCanvasGroupActive(false);
  co_await WaitForSeconds{CloseAnimTime};
  scrollviewContainerOpen = false;
  SwapCards(true, MoveTime);
  LiftCards(false, 0);
  if (Tweens* tweens = TweensOrNull(); tweens && ScrollViewContainer)
    tweens->AnchorPosY(*ScrollViewContainer, scrollViewStartPos, 0);
}

}  // namespace Code::Game::UI
