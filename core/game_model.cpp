/*
 * Owns the player's profile while the game runs and decides when it may be written. Loading ends
 * in the stored profile, a new one, or a temporary one that is not saved because the stored
 * document could not be read or copied aside. Changes go through SavePlayerData, which saves
 * locally, uploads when logged in and notifies listeners; a SaveBatch gathers several such calls
 * into one. Screens learn of changes through events rather than being called from here.
 */
#include "core/game_model.h"

#include <algorithm>
#include <cassert>

#include "core/backend_service.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace Code::Game {

// --- loading -------------------------------------------------------------------------------------

void GameModel::LoadProfile() {
  // The catalogue lists must be filled before this: the profile's coach and card background are
  // resolved against them, and the owned backgrounds are marked in them.
  PlayerData = LoadLocalPlayerData();
  LoadOwnedCardBackgrounds();
}

std::unique_ptr<Code::Game::PlayerData> GameModel::LoadLocalPlayerData() {
  using Code::Game::PlayerData;
  StoredSettings* store = scene().TryService<StoredSettings>();
  assert(store && "Register the StoredSettings service on the scene before the GameModel loads");
  profileStore = store;
  // Failures counted before this load are taken as known, so TakeFailedSaves reports just the
  // later ones. It has to stand before the first save of a new profile, whose failure should
  // count.
  storeFailuresTaken = store->WriteFailures(PlayerData::StoreKey);

  if (store->Status(PlayerData::StoreKey) == StoredSettings::EStatus::UNREADABLE) {
    // The stored profile may be intact behind a read error: play on a stand-in that is never saved
    // over it, and say so.
    Debug::LogError(std::string(ProfileNotLoadedLog));
    auto data = std::make_unique<PlayerData>();
    // The temporary mark is what makes SaveLocally and SavePlayerData leave the store and the
    // backend alone.
    data->Attach(*store, this, /*temporary=*/true);
    ShowNoticeOnce(profileNotLoadedShown, ProfileNotLoadedNotice);
    return data;
  }

  const std::string text = store->GetString(PlayerData::StoreKey);
  std::string error;
  std::vector<std::string> changed;
  std::unique_ptr<PlayerData> data = PlayerData::CreateFromJSON(
      text, AssetRefs{&Coaches, &PlayercardBackgrounds}, &error, &changed);

  // An empty error means there was no document to read, so a new profile can be saved right away.
  // With an error, the text is first copied aside.
  if (!data) {
    if (!error.empty()) {
      // Keep what could not be read, so that nothing is lost for good; start as on a first run.
      const std::optional<std::string> kept = store->KeepCopy(PlayerData::UnreadableKey, text);
      // Without a copy, saving a new profile would destroy the one remaining document, so play
      // goes on without saving.
      if (!kept) return TemporaryProfileAfterFailedCopy(*store);
      Debug::LogWarning("Player data is unreadable (" + error + "); kept it under \"" + *kept +
                        "\" and started a new profile");
    }
    data = std::make_unique<PlayerData>();
    data->IsNewlyCreated = true;
    data->Attach(*store, this);
    // SavePlayerData cannot be used here: it works on the PlayerData member, which LoadProfile
    // assigns after this function has returned.
    SaveLocally(*data);
    return data;
  }

  if (!changed.empty()) {
    // Some members could not be taken as stored: keep the document as it was before the first save
    // writes the corrected one over it.
    const std::optional<std::string> kept = store->KeepCopy(PlayerData::BackupKey, text);
    // The corrected profile is given up as well, because its first save would replace the stored
    // document that has no copy.
    if (!kept) return TemporaryProfileAfterFailedCopy(*store);
    Debug::LogWarning("Player data: " + std::to_string(changed.size()) +
                      " member(s) could not be read as stored; the document is kept under \"" +
                      *kept + "\"");
  }
  data->IsNewlyCreated = false;
  // Fills short strings with locked positions up to 16 characters; longer ones are kept whole.
  while (data->Inventory.ClothingUnlockedData.size() < 16)
    data->Inventory.ClothingUnlockedData += "0";
  while (data->Inventory.FootballUnlockedData.size() < 16)
    data->Inventory.FootballUnlockedData += "0";
  data->Attach(*store, this);
  return data;
}

std::unique_ptr<Code::Game::PlayerData> GameModel::TemporaryProfileAfterFailedCopy(
    StoredSettings& store) {
  Debug::LogError(
      "Player data: the stored document could not be copied aside, so nothing is saved over it; "
      "playing on a temporary profile");
  auto data = std::make_unique<Code::Game::PlayerData>();
  data->Attach(store, this, /*temporary=*/true);
  ShowNoticeOnce(profileNotLoadedShown, ProfileNotLoadedNotice);
  return data;
}

// Ownership of card backgrounds is kept under its own key, apart from the profile. The stored
// names can unlock a background but not lock one, so those authored as unlocked stay so. A name
// that no background bears is passed over.
void GameModel::LoadOwnedCardBackgrounds() {
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (!store || !store->HasKey(OwnedCardBackgroundsKey)) return;
  const std::string text = store->GetString(OwnedCardBackgroundsKey);
  // With exceptions turned off, malformed text yields a discarded value, which is not an array and
  // so takes the same branch as JSON of the wrong kind.
  const Json owned = Json::parse(text, nullptr, false);
  if (!owned.is_array()) {
    // Kept aside, so the next purchase, which rewrites the key, loses nothing for good.
    store->KeepCopy(std::string(OwnedCardBackgroundsKey) + ".unreadable", text);
    Debug::LogWarning("Owned card backgrounds: \"" + std::string(OwnedCardBackgroundsKey) +
                      "\" is not a list of names; kept it aside and used the authored ownership");
    return;
  }
  for (const Json& name : owned) {
    // Skipped before get<std::string>(), which throws for a value that is not a string.
    if (!name.is_string()) continue;
    for (const auto& background : PlayercardBackgrounds)
      if (background->Name == name.get<std::string>()) background->Unlocked = true;
  }
}

// --- saving --------------------------------------------------------------------------------------

bool GameModel::SaveLocally(Code::Game::PlayerData& data) {
  // False here means that no save was tried; nothing is counted or reported as failed.
  if (data.IsTemporary()) return false;
  const bool saved = data.Save();
  TakeFailedSaves();  // a store that writes at once has the outcome already
  return saved;
}

// Compares the store's running failure count with the part already handled, so a failure that a
// store reports late is picked up by a later call. Does nothing before a store has been remembered
// by loading.
void GameModel::TakeFailedSaves() {
  if (!profileStore) return;
  const int failures = profileStore->WriteFailures(Code::Game::PlayerData::StoreKey);
  if (failures <= storeFailuresTaken) return;
  // With 2 taken and 5 reported, 3 are added and 5 becomes the new mark.
  failedSaves += failures - storeFailuresTaken;
  storeFailuresTaken = failures;
  Debug::LogError(
      "Player data: the save failed; progress lives in memory only until a save "
      "succeeds (it is tried again at the next save)");
  ShowNoticeOnce(notSavedShown, ProgressNotSavedNotice);
}

// The flag belongs to the kind of notice, so each kind is shown at most once while the error log
// still gets an entry at every report.
void GameModel::ShowNoticeOnce(bool& shown, std::string_view text) {
  if (shown) return;
  shown = true;
  notices.emplace_back(text);
  // The popups exist from the scene's start; the first frame shows what start-up has to say.
  StartRoutine(RaiseNotice(std::string(text)));
}

// Takes the text by value because the routine outlives the call that started it. The text is
// readable during the event and cleared straight after, so a listener that needs it longer must
// copy it.
Routine GameModel::RaiseNotice(std::string text) {
  co_await NextFrame{};
  noticeBeingRaised = std::move(text);
  NoticeRaised.Invoke();
  noticeBeingRaised.clear();
}

void GameModel::SavePlayerData() {
  // Inside a batch the request is just noted; saving, uploading and notifying all wait for the
  // outermost SaveBatch to end.
  if (saveBatchDepth > 0) {
    savePending = true;
    return;
  }
  // A temporary profile stands in for one that could not be read: it is neither saved nor
  // uploaded, so it can replace nothing, here or on the backend.
  if (PlayerData->IsTemporary()) {
    // Screens still have to show the changes made to a temporary profile.
    NotifyProfileChanged();
    return;
  }
  ++saves;
  // The result is not used here: a failed local save is reported by TakeFailedSaves, and the
  // upload and notification go ahead regardless.
  SaveLocally(*PlayerData);
  BackendService& backend = BackendService::Instance();
  if (backend.IsAuthenticated()) {
    backend.SetPlayerStatistics(*PlayerData);
    backend.SetPlayerInventory(*PlayerData);
  }
  NotifyProfileChanged();
}

// Batches may nest, since the depth is counted. Two unlocks inside one batch make one save instead
// of two. The model must outlive the batch, which holds a reference to it.
GameModel::SaveBatch::SaveBatch(GameModel& owner) : model(owner) { ++model.saveBatchDepth; }

GameModel::SaveBatch::~SaveBatch() {
  // An inner batch, or one in which nobody asked for a save, ends quietly. Otherwise the depth is
  // 0 again, so the call below really saves instead of being noted once more.
  if (--model.saveBatchDepth > 0 || !model.savePending) return;
  model.savePending = false;
  model.SavePlayerData();
}

// Rewrites the whole list of unlocked names, including those authored as unlocked, and does not
// save the profile. The flag is set first so that the new background is in the list. Without a
// store, ownership lasts as long as the model's memory.
void GameModel::OwnCardBackground(PlayercardBackground& background) {
  background.Unlocked = true;
  StoredSettings* store = scene().TryService<StoredSettings>();
  if (!store) return;
  Json owned = Json::array();
  for (const auto& each : PlayercardBackgrounds)
    if (each->Unlocked) owned.push_back(each->Name);
  store->SetString(OwnedCardBackgroundsKey, owned.dump());
}

// --- currency and levels -------------------------------------------------------------------------

void GameModel::ChangeCurrency(std::int32_t& amount, std::int64_t by) {
  // 32-bit two's-complement result: no lower bound, no trap on overflow.
  amount = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{amount} + by));
  // Comes before the event, so listeners find the new amount. In a batch the save is put off, but
  // CurrencyChanged is still raised at once for each change.
  SavePlayerData();
  CurrencyChanged.Invoke();
}

void GameModel::AddSoftCurrency(std::int32_t amount) {
  ChangeCurrency(PlayerData->Inventory.SoftCurrency, amount);
}
void GameModel::AddHardCurrency(std::int32_t amount) {
  ChangeCurrency(PlayerData->Inventory.HardCurrency, amount);
}
void GameModel::SubtractSoftCurrency(std::int32_t amount) {
  // Widened before the sign is turned, because the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  ChangeCurrency(PlayerData->Inventory.SoftCurrency, -std::int64_t{amount});
}
void GameModel::SubtractHardCurrency(std::int32_t amount) {
  ChangeCurrency(PlayerData->Inventory.HardCurrency, -std::int64_t{amount});
}

namespace {
bool RaiseLevel(std::int32_t& level) {
  // Adds in 64 bits so that even the highest 32-bit level cannot overflow before it is clamped. 99
  // becomes 100 and gives false, as does 100, which stays.
  level = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{level} + 1, 1, 100));
  return level != 100;
}
}  // namespace

// Neither of these saves or raises an event; that is left to the caller.
bool GameModel::IncreasePowerLevel() { return RaiseLevel(PlayerData->Statistics.PowerLevel); }
bool GameModel::IncreaseBounceLevel() { return RaiseLevel(PlayerData->Statistics.BounceLevel); }

// --- catalogue -----------------------------------------------------------------------------------

namespace {
template <class Item>
void RefreshUnlocks(const std::vector<std::shared_ptr<Item>>& items,
                    const std::string& unlockString) {
  for (const auto& item : items)
    item->Unlocked = IsUnlockedAt(unlockString, item->UnlockedDataIndex);
}
}  // namespace

// Brings everything derived from the profile in line after its values were replaced. The item
// flags are refreshed from the unlock strings first, and the level comes last, so a listener to
// ProfileChanged finds flags, clothing, ball and balance already up to date.
void GameModel::OnProfileReplaced() {
  UpdateClothing();
  UpdateFaces();
  UpdateFootballs();
  PlayerData->SetCorrectClothing();
  PlayerData->SetCorrectBall();
  CurrencyChanged.Invoke();
  PlayerData->CalculateLevel();  // raises ProfileChanged
}

void GameModel::UpdateClothing() {
  RefreshUnlocks(Clothes, PlayerData->Inventory.ClothingUnlockedData);
}
void GameModel::UpdateFaces() { RefreshUnlocks(Bodies, PlayerData->Inventory.FaceUnlockedData); }
void GameModel::UpdateFootballs() {
  RefreshUnlocks(Footballs, PlayerData->Inventory.FootballUnlockedData);
}

std::shared_ptr<Coach> GameModel::GetCoach(std::string_view n) const {
  for (const auto& coach : Coaches)
    if (coach->Name == n) return coach;
  return nullptr;
}

// Looks the ball up by name, so names should be unique; the first match is taken. Gives null
// before a profile is loaded or when the stored name is not in the catalogue.
std::shared_ptr<Football> GameModel::SelectedFootball() const {
  if (!PlayerData) return nullptr;
  for (const auto& football : Footballs)
    if (football->Name == PlayerData->SelectedBallID) return football;
  return nullptr;
}

// Changes the selection in memory and tells listeners; saving is up to the caller.
void GameModel::SelectBall(const Football& football) {
  PlayerData->SelectedBallID = football.Name;
  BallSelected.Invoke();
}

void GameModel::ChooseCoach(const std::shared_ptr<Coach>& coach) {
  if (!coach) {
    Debug::LogWarning(
        "GameModel: a coach was chosen without one; the coach card keeps what it shows");
    return;
  }
  PlayerData->Coach = coach;
  // Saved before the event, so listeners to CoachChosen run after the new coach is in the profile
  // and, outside a batch, after the save was attempted.
  SavePlayerData();
  CoachChosen.Invoke();
}

// The item's own Unlocked flag is not touched until UpdateClothing runs; the face and football
// versions below behave alike. A negative index changes nothing in the string, but the save still
// takes place.
void GameModel::UnlockClothing(int index) {
  UnlockAt(PlayerData->Inventory.ClothingUnlockedData, index);
  SavePlayerData();
}

void GameModel::UnlockFace(int index) {
  UnlockAt(PlayerData->Inventory.FaceUnlockedData, index);
  SavePlayerData();
}

void GameModel::UnlockFootball(int index) {
  UnlockAt(PlayerData->Inventory.FootballUnlockedData, index);
  SavePlayerData();
}

}  // namespace Code::Game
