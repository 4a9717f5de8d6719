/*
 * Copies a profile's values into the labels and images that the scene has set, so a partly wired
 * card still shows the rest. The call counter rises even when nothing could be drawn.
 */
#include "customisation/playercard.h"

#include <string>

#include "core/game_model.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
void Write(Text* label, std::int32_t value) {
  if (label) label->SetText(std::to_string(value));
}
}  // namespace

void Playercard::UpdatePlayerCard(const PlayerData& data) {
  ++updates;
  if (data.PLayercardBG && data.PLayercardBG->Texture)
    if (RawImage* background = GetComponent<RawImage>())
      background->SetTexture(data.PLayercardBG->Texture);
  if (PlayerName) PlayerName->SetText(data.Name);
  Write(PlayerLevel, data.Statistics.Level);
  Write(TopDistance, data.Statistics.TopDistance);
  Write(TopHeight, data.Statistics.TopHeight);
  Write(TopSpeed, data.Statistics.TopSpeed);
  Write(Goals, data.Statistics.Accuracy);
  if (!Country) return;
  // The scan runs to the end, so the last match wins; an unknown code leaves the former flag.
  for (const auto& country : Code::Game::GameModel::Instance().Countries)
    if (country->CountryCode == data.Country)
      Country->SetTexture(SmallFlag ? country->SmallTexture : country->Texture);
}

}  // namespace Code::Game::UI
