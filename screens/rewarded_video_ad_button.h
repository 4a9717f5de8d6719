// RewardedVideoAdButton: the game-over screen's double-score offer. It listens to the ad network
// while its object is enabled and is pressable exactly while the rewarded placement is ready
// (greyed out otherwise). A press shows the rewarded advert; only a video the network reports as
// completed hides the offer and earns the double (the game controller doubles the shot's pending
// reward).
#pragma once

#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"

class Button;
class CanvasGroup;

namespace Code::Game::UI {

class RewardedVideoAdButton : public Behaviour, public AdListener {
 public:
  static constexpr std::string_view RewardedPlacement = "rewardedVideo";
  /// Alpha of the offer while its placement is not ready.
  static constexpr float GreyedAlpha = 0.5f;

  /// The advert was watched to its end: the shot's reward is to be doubled.
  Event OnRewardEarned;

  /// The click handler: shows the rewarded advert when the placement is ready and none of ours is
  /// up already; the reward follows from the network's "finished" notification.
  void ShowRewardedVideo();
  /// True from a press until the network reports how the advert ended.
  bool IsShowingAdvert() const { return showing; }
  Button* GetButton() const { return _button.Get(); }

  void OnPlacementReady(std::string_view placementId) override;
  void OnAdError(std::string_view) override {}
  void OnVideoStarted(std::string_view) override {}
  void OnVideoFinished(std::string_view placementId, EShowResult result) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  /// Doubles Ball.lastCurrencyReward once, rewrites the marker and hides the offer.
  void DoubleReward();
  void SetPressable(bool pressable);

  Handle<Button> _button;
  Handle<CanvasGroup> look;  // greys the whole offer out while it cannot be pressed
  const std::string _placementId{RewardedPlacement};
  bool showing = false;
};

}  // namespace Code::Game::UI
