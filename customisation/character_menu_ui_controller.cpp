/*
 * Runs the character menu: tab taps, the refilled item carousel, the shirt's number and name, and
 * the screen's opening and closing. A tap on the clothing or face tab puts an open carousel back
 * at its start height, announces the tab, then starts a routine that rebuilds the item buttons and
 * slides them up; the number tab starts no fill. The flag carousselContainerOpen ties these
 * together, since it decides whether a fill waits before sliding. Edits in the inputs go to the
 * shirt, the profile and the save, and a changed profile comes back through ShowProfile.
 */
#include "customisation/character_menu_ui_controller.h"

#include "core/game_model.h"
#include "customisation/shirt_lettering.h"
#include "customisation/unlockable_body_button.h"
#include "customisation/unlockable_clothing_button.h"
#include "platform/animation.h"
#include "platform/backend_wire.h"
#include "platform/game_object.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
void SetActive(GameObject* node, bool active) {
  if (node) node->SetActive(active);
}
}  // namespace

// Only the ten ASCII digits pass; digits of other scripts are refused.
bool CharacterMenuUIController::IsBackNumberCharacter(char32_t c) { return c >= '0' && c <= '9'; }

bool CharacterMenuUIController::IsBackNameCharacter(char32_t c) {
  // The name is also the player's name on the boards, which keep to these characters.
  return BackendWire::IsNameCharacter(c);
}

// --- start-up ------------------------------------------------------------------------------------

void CharacterMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  if (mainMenu)
    mainMenu->AddListener([this] {
      AskFor(Base::EScreen::MAIN_MENU);
      // The face tab leaves the animator's FaceZoom on, so the way out to the main menu turns it
      // off.
      SetFaceZoom(false);
    });
  if (clothingMenu) clothingMenu->AddListener([this] { OnClothingTab(); });
  if (faceMenu) faceMenu->AddListener([this] { OnFaceTab(); });
  if (backNumberMenu) backNumberMenu->AddListener([this] { OnBackNumberTab(); });
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
  if (backNmbrInputField) {
    backNmbrInputField->CharacterLimit = static_cast<int>(PlayerData::MaxBackNumberDigits);
    backNmbrInputField->AcceptsCharacter = &IsBackNumberCharacter;
    backNmbrInputField->Keyboard = EKeyboard::NUMBER;
    // Set without notifying, and before the listener is added, so that filling the field from the
    // profile does not save that profile again.
    backNmbrInputField->SetTextWithoutNotify(Model->PlayerData->BackNumber);
    backNmbrInputField->OnValueChanged.AddListener(
        [this](const std::string& text) { setBackNumber(text); });
  }
  if (backNameInputField) {
    backNameInputField->CharacterLimit = static_cast<int>(PlayerData::MaxNameLength);
    backNameInputField->AcceptsCharacter = &IsBackNameCharacter;
    backNameInputField->SetTextWithoutNotify(Model->PlayerData->Name);
    backNameInputField->OnValueChanged.AddListener(
        [this](const std::string& text) { SetBackName(text); });
  }
  // Read before a slide has moved the container: ResetCarouselPosition and the closing both return
  // to this height.
  if (CarousselContainer) carousselContainerStartPos = CarousselContainer->AnchoredPosition().y;
  ShowProfile();
  Model->ProfileChanged.AddListener([this] { ShowProfile(); });
  Close(0);
}

void CharacterMenuUIController::ShowProfile() {
  const PlayerData& profile = *Model->PlayerData;
  if (backName) backName->SetText(profile.Name);
  // A restore may bring the name back: the field shows it unless the player is typing in it.
  if (backNameInputField && !backNameInputField->IsFocused())
    backNameInputField->SetTextWithoutNotify(profile.Name);
  if (backNmbr) backNmbr->SetText(profile.BackNumber);
  if (backNumberTabNumber) backNumberTabNumber->SetText(profile.BackNumber);
  // The model keeps the items' flags in step with the unlock strings.
  for (UnlockableClothingButton* button : _clothingButtons) button->UpdateUnlockState();
  for (UnlockableBodyButton* button : _bodyButtons) button->UpdateUnlockState();
}

// --- tabs ----------------------------------------------------------------------------------------

void CharacterMenuUIController::Tint(Button* selected) {
  // Every tab is repainted, because turning the others white is what clears the previous
  // highlight.
  for (Button* tab : {clothingMenu, faceMenu, backNumberMenu}) {
    if (!tab) continue;
    Graphic* image = tab->TargetGraphic.Get();
    if (!image) image = tab->GetComponent<Graphic>();
    if (image) image->SetColor(tab == selected ? selectedColor : Color::White());
  }
}

void CharacterMenuUIController::SetFaceZoom(bool on) {
  if (characterAnimator) characterAnimator->SetBool("FaceZoom", on);
}

void CharacterMenuUIController::ResetCarouselPosition() {
  if (CarousselContainer) CarousselContainer->SetAnchoredPositionY(carousselContainerStartPos);
}

void CharacterMenuUIController::ChooseTab(ECharacterTab tab) {
  // Set before the event fires, so a listener that reads ShownTab() gets the new tab.
  shownTab = tab;
  OnTabChosen.Invoke();
}

void CharacterMenuUIController::OnClothingTab() {
  // Kept before ChooseTab overwrites shownTab, since the delay depends on the tab being left: 1
  // second from the face tab, 2 from the back-number tab.
  const ECharacterTab leaving = shownTab;
  if (leaving == ECharacterTab::CLOTHING) return;
  // The reset height and the cleared flag belong together: SlideUp waits only while the flag is
  // false, so the new items stay down for the delay and then rise.
  if (carousselContainerOpen) {
    ResetCarouselPosition();
    carousselContainerOpen = false;
  }
  Tint(clothingMenu);
  ChooseTab(ECharacterTab::CLOTHING);
  SetFaceZoom(false);
  if (carousselTitle) carousselTitle->SetText("Clothing");
  StartRoutine(AddClothing(leaving == ECharacterTab::BACK_NUMBER ? 2.0f : 1.0f));
}

void CharacterMenuUIController::OnFaceTab() {
  const ECharacterTab leaving = shownTab;
  if (leaving == ECharacterTab::FACE) return;
  if (carousselContainerOpen) {
    ResetCarouselPosition();
    carousselContainerOpen = false;
  }
  Tint(faceMenu);
  ChooseTab(ECharacterTab::FACE);
  SetFaceZoom(true);
  if (carousselTitle) carousselTitle->SetText("Face");
  StartRoutine(AddBodies(leaving == ECharacterTab::BACK_NUMBER ? 2.0f : 1.0f));
}

// Leaves carousselContainerOpen and the item buttons as they are, so the next tap on clothing or
// face still finds an open carousel to reset.
void CharacterMenuUIController::OnBackNumberTab() {
  if (shownTab == ECharacterTab::BACK_NUMBER) return;
  Tint(backNumberMenu);
  ChooseTab(ECharacterTab::BACK_NUMBER);
  SetFaceZoom(false);
}

// --- carousel ------------------------------------------------------------------------------------

void CharacterMenuUIController::ClearCarousel() {
  // Both lists go with the buttons: a face fill destroys the kits' buttons too.
  _clothingButtons.clear();
  // ShowProfile calls through these raw pointers at each profile change, so they must be dropped
  // before the buttons are destroyed.
  _bodyButtons.clear();
  if (!scrollViewHolder) return;
  // A refilled carousel starts at its first item, not where the last one was left scrolled.
  if (Transform* viewport = scrollViewHolder->Parent())
    if (ScrollRect* scroll = viewport->gameObject().GetComponent<ScrollRect>())
      scroll->SetHorizontalNormalizedPosition(0);
  const std::vector<Transform*> children = scrollViewHolder->Children();  // a copy: Destroy edits
  for (Transform* child : children) {
    // Out of the layout at once; gone at the end of the frame.
    child->gameObject().SetActive(false);
    scene().Destroy(child->gameObject());
  }
}

// A true flag skips the wait: the fill started by HandleScreenOpening moves at once, while a tab
// tap that has just cleared the flag waits its 1 or 2 seconds. The flag turns true as the tween
// starts, not when it ends.
Routine CharacterMenuUIController::SlideUp(float waitTime) {
  if (!carousselContainerOpen) co_await WaitForSeconds{waitTime};
  if (CarousselContainer)
    if (Tweens* tweens = scene().TryService<Tweens>())
      tweens->AnchorPosY(*CarousselContainer, OpenCarouselY, SlideTime);
  carousselContainerOpen = true;
}

// The flags are refreshed first, so that each button is initialised from the current unlock state.
// The wait comes last, inside SlideUp, so the new buttons are in place before the container rises.
Routine CharacterMenuUIController::AddBodies(float waitTime) {
  Model->UpdateFaces();
  Model->UpdateClothing();
  ClearCarousel();
  if (scrollViewHolder && bodyButtonTemplate)
    for (const auto& face : Model->Bodies) {
      GameObject& copy =
          scene().Instantiate(bodyButtonTemplate, {}, Quaternion::Identity(), scrollViewHolder);
      if (auto* button = copy.GetComponent<UnlockableBodyButton>()) {
        button->Initialize(face, Model, &ItemButtons);
        _bodyButtons.push_back(button);
      }
    }
  co_await StartRoutine(SlideUp(waitTime));
}

Routine CharacterMenuUIController::AddClothing(float waitTime) {
  // The clothing fill refreshes the flags too, so a kit bought on this tab is never drawn locked
  // again after a visit to another tab.
  Model->UpdateClothing();
  ClearCarousel();
  if (scrollViewHolder && clothingButtonTemplate)
    for (const auto& clothing : Model->Clothes) {
      GameObject& copy =
          scene().Instantiate(clothingButtonTemplate, {}, Quaternion::Identity(), scrollViewHolder);
      if (auto* button = copy.GetComponent<UnlockableClothingButton>()) {
        button->Initialize(clothing, Model, &ItemButtons);
        // Listed so that ShowProfile can refresh its unlock state while it is in the carousel.
        _clothingButtons.push_back(button);
      }
    }
  co_await StartRoutine(SlideUp(waitTime));
}

// --- hide routines (while the camera rig flies)
// ---------------------------------------------------

void CharacterMenuUIController::StartHideRoutines(float topBottomWait, float carouselWait,
                                                  bool keepHiding) {
  // Both handles are kept because HandleScreenOpening stops the routines through them.
  topBottomHiding = StartRoutine(HideAndShowTopBottomContainer(topBottomWait));
  carouselHiding = StartRoutine(HideAndShowCarousselContainer(carouselWait, keepHiding));
}

// The containers come back only after the wait, so stopping this routine midway leaves them hidden
// until other code shows them.
Routine CharacterMenuUIController::HideAndShowTopBottomContainer(float waitTime) {
  SetActive(topContainer, false);
  SetActive(bottomContainer, false);
  co_await WaitForSeconds{waitTime};
  SetActive(topContainer, true);
  SetActive(bottomContainer, true);
}

// Hides the carousel and the number inputs, then brings back one of them: the inputs when
// keepHiding is true, the carousel when it is false.
Routine CharacterMenuUIController::HideAndShowCarousselContainer(float waitTime, bool keepHiding) {
  GameObject* carousel = CarousselContainer ? &CarousselContainer->gameObject() : nullptr;
  SetActive(carousel, false);
  SetActive(backNmbrInputContainer, false);
  co_await WaitForSeconds{waitTime};
  SetActive(keepHiding ? backNmbrInputContainer : carousel, true);
}

// --- back number and name ------------------------------------------------------------------------

void CharacterMenuUIController::setBackNumber(const std::string& number) {
  // Runs at each change of the field, so typing 23 stores and saves 2 and then 23. The text is
  // taken as it comes; the digit filter and length limit set in OnInitialize are what bound it.
  if (backNmbr) backNmbr->SetText(number);
  if (backNumberTabNumber) backNumberTabNumber->SetText(number);
  Model->PlayerData->BackNumber = number;
  Model->SavePlayerData();
}

void CharacterMenuUIController::SetBackName(const std::string& name) {
  if (backName) backName->SetText(name);
  Model->PlayerData->Name = name;
  Model->SavePlayerData();
}

// --- opening and closing -------------------------------------------------------------------------

Routine CharacterMenuUIController::HandleScreenOpening() {
  // Assigned directly instead of through ChooseTab, so OnTabChosen does not fire and no further
  // camera move is asked for.
  shownTab = ECharacterTab::CLOTHING;  // the camera was moved to the clothing view to open it
  Model->UpdateFaces();
  Model->UpdateClothing();
  // The screen opens on the clothing tab with its carousel, whichever tab it was left on: the
  // back-number tab's hide routine left the carousel hidden, and a flight still under way must
  // not hide or show anything later.
  topBottomHiding.Stop();
  carouselHiding.Stop();
  // A stopped routine never reaches the step that shows its parts again, so what it may have
  // hidden is switched on here.
  SetActive(topContainer, true);
  SetActive(bottomContainer, true);
  if (CarousselContainer) CarousselContainer->gameObject().SetActive(true);
  // Set before the fill starts, so SlideUp skips the 1 second passed below and the carousel rises
  // without that delay.
  carousselContainerOpen = true;
  StartRoutine(AddClothing(1));
  SetActive(backNmbrInputContainer, false);
  co_await WaitForSeconds{OpenAnimTime};
  Tint(clothingMenu);
  if (carousselTitle) carousselTitle->SetText("Clothing");
  SetCanvasGroupActive(true);
}

Routine CharacterMenuUIController::HandleScreenClosing() {
  co_await WaitForSeconds{CloseAnimTime};
  SetCanvasGroupActive(false);
  carousselContainerOpen = false;
  // Done after the canvas group is switched off; the zero duration makes it a jump, and the next
  // opening slides up from there.
  if (CarousselContainer)
    if (Tweens* tweens = scene().TryService<Tweens>())
      tweens->AnchorPosY(*CarousselContainer, carousselContainerStartPos, 0);
}

}  // namespace Code::Game::UI
