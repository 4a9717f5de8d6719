/*
 * Turns a press into a rewarded advert, and a completed advert into OnRewardEarned. `showing` ties
 * the steps together: ShowRewardedVideo raises it, OnVideoFinished drops it, and the button stays
 * grey in between. The component is registered with the ad network while enabled, and Update also
 * polls readiness.
 */
#include "screens/rewarded_video_ad_button.h"

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"

namespace Code::Game::UI {

void RewardedVideoAdButton::OnCreate() {
  _button = GetComponent<Button>();
  if (Button* button = _button.Get())
    button->AddListener([this] { ShowRewardedVideo(); });
  else
    Debug::LogWarning("RewardedVideoAdButton on " + Name() +
                      " has no button; it cannot be pressed");
  CanvasGroup* group = GetComponent<CanvasGroup>();
  look = group ? group : &gameObject().AddComponent<CanvasGroup>();
}

void RewardedVideoAdButton::OnEnable() {
  showing = false;  // an advert left running when the offer was withdrawn no longer counts
  if (AdNetwork* network = scene().TryService<AdNetwork>()) network->AddListener(*this);
  // Called directly so that the offer has the right look at once, not the one left from its last
  // showing.
  Update();
}

void RewardedVideoAdButton::OnDisable() {
  if (AdNetwork* network = scene().TryService<AdNetwork>()) network->RemoveListener(*this);
}

void RewardedVideoAdButton::OnDestroy() { OnDisable(); }

void RewardedVideoAdButton::Update() {
  const AdNetwork* network = scene().TryService<AdNetwork>();
  SetPressable(network && network->IsReady(_placementId) && !showing);
}

void RewardedVideoAdButton::SetPressable(bool pressable) {
  if (Button* button = _button.Get()) button->Interactable = pressable;
  if (CanvasGroup* group = look.Get()) group->SetAlpha(pressable ? 1.0f : GreyedAlpha);
}

void RewardedVideoAdButton::OnPlacementReady(std::string_view placementId) {
  // This only ever unlocks the button; a placement that stops being ready is caught by the polling
  // in Update.
  if (placementId == _placementId && !showing) SetPressable(true);
}

void RewardedVideoAdButton::ShowRewardedVideo() {
  AdNetwork* network = scene().TryService<AdNetwork>();
  // Readiness is asked again because it may have changed since the last Update, and this public
  // method can be called without a press.
  if (showing || !network || !network->IsReady(_placementId)) return;
  // Raised before Show, so that a finish reported from inside that call would still be accepted.
  showing = true;
  SetPressable(false);
  network->Show(_placementId);
}

void RewardedVideoAdButton::OnVideoFinished(std::string_view placementId, EShowResult result) {
  // Dropping the flag below makes a repeated finish stop here, so one press earns at most one
  // reward.
  if (placementId != _placementId || !showing) return;
  showing = false;
  if (result == EShowResult::COMPLETED) return DoubleReward();
  Debug::Log(std::string("Double-score offer: the advert was ") + ToString(result) +
             "; the reward stays as it was");
  Update();
}

void RewardedVideoAdButton::DoubleReward() {
  gameObject().SetActive(false);  // the offer is used up
  OnRewardEarned.Invoke();
}

}  // namespace Code::Game::UI
