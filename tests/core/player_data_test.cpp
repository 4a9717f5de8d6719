// The profile: defaults, the stored document, loading (first run, stored, short unlock strings,
// unreadable or mistyped documents), the level formula and the looks shown in the scene.
#include "core/player_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "customisation/football_menu_ui_controller.h"
#include "game/game_controller.h"
#include "platform/json.h"
#include "platform/render.h"
#include "tests/test_support.h"

using Code::Game::PlayerData;

namespace {

// The folder comes from a macro set by the build. A missing file is not reported here: the stream
// yields nothing and the result is an empty string.
std::string ReadFixture(const char* name) {
  std::ifstream in(std::filesystem::path(LONGSHOT_TEST_FIXTURES) / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Stores `document` under "_playerData" in `folder` before the game starts.
void StoreDocument(const std::filesystem::path& folder, const std::string& document) {
  // This store is local, so it is closed on return, before the game opens the same folder. The
  // tests depend on the document being readable from there by then.
  StoredSettings store(folder);
  store.SetString(PlayerData::StoreKey, document);
}

// The folder is empty, so no document exists under the key and the game must make a profile itself
// and store it at once.
TEST(PlayerDataTest, FirstRunCreatesAndStoresTheDefaults) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  const PlayerData& data = *game.refs.Model->PlayerData;
  EXPECT_TRUE(data.IsNewlyCreated);
  EXPECT_EQ(data.Name, "Player name");
  EXPECT_EQ(data.BackNumber, "14");
  EXPECT_EQ(data.SelectedBallID, "Old ball");
  EXPECT_EQ(data.Statistics.Level, 0)
      << "the upgrade buttons recalculate it at start-up: 1 and 1 give 0";
  EXPECT_EQ(data.Settings.ShotsTillNextDoubleScore, 2);
  EXPECT_EQ(data.Inventory.FaceUnlockedData, "1000000000000000");
  // The expected text is built from an untouched profile. The flag is set by hand because the
  // document of a first run is stored with it on.
  PlayerData defaults;
  defaults.IsNewlyCreated = true;
  EXPECT_EQ(game.settings.GetString(PlayerData::StoreKey), defaults.ToJson())
      << "saved during the load step, before anything changed it";
}

// The key names are part of the stored format, odd capitals included: renaming "PLayercardBG"
// would make the value in existing documents look missing. The order can be checked this way
// because Json keeps members as they were written; a sorting map would put "BackNumber" first.
TEST(PlayerDataTest, TheDocumentKeepsTheFieldOrderAndSpelling) {
  const Json document = Json::parse(PlayerData().ToJson());
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"Name", "BackNumber", "Country", "PLayercardBG", "Coach",
                                      "SelectedBodyID", "SelectedClothingID", "SelectedBallID",
                                      "IsNewlyCreated", "Statistics", "Inventory", "Settings"}));
  std::vector<std::string> statistics;
  for (const auto& [key, value] : document["Statistics"].items()) statistics.push_back(key);
  EXPECT_EQ(statistics, (std::vector<std::string>{"Level", "TopDistance", "TopHeight", "TopSpeed",
                                                  "Accuracy", "PowerLevel", "BounceLevel"}));
  // A line break followed by exactly four spaces before the first key shows the indentation width.
  EXPECT_NE(PlayerData().ToJson().find("\n    \"Name\""), std::string::npos) << "indented";
}

// Clothing and football strings are padded with '0' to sixteen characters on loading, so a stored
// "11" becomes "1100000000000000". The face string is not padded, which is why readers of it must
// accept positions past its end.
TEST(PlayerDataTest, AStoredProfileLoadsWithShortUnlockStringsLengthened) {
  TempDir dir;
  StoreDocument(dir.Path(), ReadFixture("short_unlock_strings.json"));
  GameSceneFixture game(dir.Path());
  const PlayerData& data = *game.refs.Model->PlayerData;
  EXPECT_FALSE(data.IsNewlyCreated) << "whatever the document said";
  EXPECT_EQ(data.Inventory.ClothingUnlockedData, "1000000000000000");
  EXPECT_EQ(data.Inventory.FootballUnlockedData, "1100000000000000");
  EXPECT_EQ(data.Inventory.FaceUnlockedData, "10") << "faces keep their stored length";
  EXPECT_EQ(data.Name, "Sam");
  EXPECT_EQ(data.Country, Code::Game::ECountry::DEN);
  // Coach and background are stored by reference to the catalogue and may be null, so each is
  // asserted before it is dereferenced.
  ASSERT_TRUE(data.Coach);
  EXPECT_EQ(data.Coach->Name, "Orrin");
  ASSERT_TRUE(data.PLayercardBG);
  EXPECT_EQ(data.PLayercardBG->Name, "Ocean");
  EXPECT_EQ(data.Inventory.SoftCurrency, 12500);
  EXPECT_FALSE(data.Settings.MusicOn);
  EXPECT_FALSE(data.Settings.TapHintDone) << "a document older than the hints: not yet shown";
  EXPECT_FALSE(data.Settings.SteerHintDone);
  // The log line of a first run must be absent: loading an existing profile is not creating one.
  EXPECT_FALSE(game.log.Contains("NewlyCreatedPlayer"));
  // This profile has a coach, so the coach card's start-up saves it: the store has the new lengths.
  EXPECT_NE(game.settings.GetString(PlayerData::StoreKey).find("\"1100000000000000\""),
            std::string::npos);
}

// The broken text has to be copied to the second key before the new profile is saved, since that
// save replaces the only other copy.
TEST(PlayerDataTest, AnUnreadableDocumentIsKeptAsideAndANewProfileStarts) {
  TempDir dir;
  const std::string corrupt = ReadFixture("corrupt_profile.txt");
  StoreDocument(dir.Path(), corrupt);
  GameSceneFixture game(dir.Path());
  EXPECT_TRUE(game.refs.Model->PlayerData->IsNewlyCreated);
  // Compared in full, so the copy must be exact and not a repaired or shortened version.
  EXPECT_EQ(game.settings.GetString(PlayerData::UnreadableKey), corrupt);
  EXPECT_TRUE(game.log.ContainsFragment("Player data is unreadable"));
  EXPECT_TRUE(game.log.Contains("NewlyCreatedPlayer"));
  // The main key now holds the new profile, which parses, so the next start does not meet the
  // broken text again.
  EXPECT_TRUE(Json::accept(game.settings.GetString(PlayerData::StoreKey)));
}

TEST(PlayerDataTest, MissingAndMistypedMembersTakeTheirDefaults) {
  struct Case {
    const char* document;
    const char* warning;  // fragment expected in a warning, or nullptr for none
  };
  // Missing and unknown members are silent, so older and newer documents load without noise. A
  // member of the wrong type is named by its path, such as Statistics.PowerLevel. An array in
  // place of the Inventory object makes that whole group take its defaults, and 99 is a number but
  // no known country.
  const Case cases[] = {
      {R"({"Name": "Kim"})", nullptr},
      {R"({"Name": "Kim", "BackNumber": 7})", "BackNumber"},
      {R"({"Name": "Kim", "Statistics": {"PowerLevel": "high"}})", "Statistics.PowerLevel"},
      {R"({"Name": "Kim", "Inventory": [1, 2]})", "Inventory"},
      {R"({"Name": "Kim", "Country": 99})", "Country"},
      {R"({"Name": "Kim", "Extra": {"x": 1}})", nullptr},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Debug::SetEcho(false);
    const auto data = PlayerData::CreateFromJSON(c.document);
    Debug::SetEcho(true);
    ASSERT_TRUE(data) << c.document;
    EXPECT_EQ(data->Name, "Kim");
    // The expectations are the same for every case because each one spoils or omits a member whose
    // default is then expected. The number 7 is not turned into the text "7": the default "14" is
    // used.
    EXPECT_EQ(data->BackNumber, "14") << c.document;
    EXPECT_EQ(data->Statistics.PowerLevel, 1) << c.document;
    EXPECT_EQ(data->Country, Code::Game::ECountry::NL) << c.document;
    EXPECT_EQ(data->Inventory.SoftCurrency, 0) << c.document;
    if (c.warning) {
      EXPECT_TRUE(log.ContainsFragment(c.warning)) << c.document;
    } else {
      EXPECT_TRUE(log.Lines().empty()) << c.document;
    }
  }
}

// Both outcomes return null, and only the error text separates them. Empty text means that nothing
// is stored and leaves the error empty; anything else that is not a profile must fill it.
TEST(PlayerDataTest, EmptyTextIsNoDocumentAndOtherTextIsAnError) {
  std::string error;
  EXPECT_EQ(PlayerData::CreateFromJSON("", {}, &error), nullptr);
  EXPECT_TRUE(error.empty());
  // Only "{" is broken JSON. The others parse, but a profile must be an object, so they are errors
  // too.
  for (const char* text : {"{", "[]", "42", "null", "\"text\""}) {
    // Cleared for each text, or the message from an earlier one would satisfy the check for a
    // later one.
    error.clear();
    EXPECT_EQ(PlayerData::CreateFromJSON(text, {}, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PlayerDataTest, LevelFormula) {
  struct Case {
    int power, bounce, level;
  };
  // The level does not depend on the sum alone: 99 and 99 give 100, while 98 and 100, with the
  // same sum of 198, give 99. One upgrade from the start, 2 and 1, already shows as level 1.
  for (const Case c : {Case{1, 1, 0}, Case{2, 1, 1}, Case{3, 3, 2}, Case{99, 98, 98},
                       Case{99, 99, 100}, Case{98, 100, 99}, Case{100, 100, 100}, Case{1, 100, 50}})
    EXPECT_EQ(Code::Game::LevelFor(c.power, c.bounce), c.level) << c.power << "/" << c.bounce;
}

// The second save has nothing new to write, so any difference would come from the saving itself,
// such as a changing member order or a value altered by being written.
TEST(PlayerDataTest, SavingTwiceStoresTheSameText) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  game.refs.Model->SavePlayerData();
  const std::string first = game.settings.GetString(PlayerData::StoreKey);
  game.refs.Model->SavePlayerData();
  EXPECT_EQ(game.settings.GetString(PlayerData::StoreKey), first);
  game.settings.Flush();  // the writer's thread has written it by then
  // A second store on the same folder has none of the first one's memory, so it can only return
  // what reached the disk. Without the flush above it could read before the writer's thread is
  // done.
  StoredSettings reopened(dir.Path());
  EXPECT_EQ(reopened.GetString(PlayerData::StoreKey), first) << "written through to disk";
}

// Two footballers wear the looks, the one in play and the one on the player card, and
// SetCorrectClothing has to update both from the selected identifiers.
TEST(PlayerDataTest, OnlyTheSelectedLooksAreShownOnBothModels) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  auto& model = *game.refs.Model;
  model.PlayerData->SelectedBodyID = "body-3-Nordic";
  model.PlayerData->SelectedClothingID = "no such clothing";
  model.PlayerData->SetCorrectClothing();
  for (Transform* footballer : {model.PlayerModel, model.PlayerCardPlayerModel}) {
    int bodiesShown = 0, clothesShown = 0;
    for (Transform* child : footballer->Children()) {
      const GameObject& part = child->gameObject();
      // The looks that are not selected remain children of the model and are merely inactive, so
      // the test needs ActiveSelf. The layer tells bodies from clothes.
      if (part.Layer() == game.scene->NameToLayer("Body") && part.ActiveSelf()) {
        ++bodiesShown;
        EXPECT_EQ(part.Name(), "body-3-Nordic");
      }
      if (part.Layer() == game.scene->NameToLayer("Clothing") && part.ActiveSelf()) ++clothesShown;
    }
    // The count matters besides the name: a previous body left active would be a second one.
    EXPECT_EQ(bodiesShown, 1);
    EXPECT_EQ(clothesShown, 0) << "an identifier that matches no child hides them all";
  }
}

// An unknown ball is treated differently from unknown clothing: the ball shown before stays,
// whereas unmatched clothes are all hidden.
TEST(PlayerDataTest, AnUnknownBallLeavesTheSceneBallAsItWas) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  auto& controller = *game.refs.Controller;
  auto& profile = *game.refs.Model->PlayerData;
  EXPECT_EQ(controller.FootballMenuUIController->ShownBall(), "Old ball");
  profile.SelectedBallID = "old ball";  // case matters
  profile.SetCorrectBall();
  EXPECT_EQ(controller.FootballMenuUIController->ShownBall(), "Old ball");
  // A known name afterwards shows that the ball can still be changed and that the checks above did
  // not pass merely because nothing ever changes.
  profile.SelectedBallID = "Galaxy";
  profile.SetCorrectBall();
  EXPECT_EQ(controller.FootballMenuUIController->ShownBall(), "Galaxy");
}

}  // namespace

namespace {
TEST(PlayerDataBallTest, TheSelectedFootballsModelIsShownOnTheBall) {
  TempDir dir;
  GameSceneFixture game(dir.Path());
  const auto& model = *game.refs.Model;
  const MeshRenderer* renderer = game.refs.Controller->FootballMenuUIController->ballRenderer;
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->SharedMesh, model.Footballs[0]->Mesh);
  model.PlayerData->SelectedBallID = "Galaxy";
  model.PlayerData->SetCorrectBall();
  // "Galaxy" is the seventh ball of the shipped catalogue, so this index depends on the order of
  // that file.
  EXPECT_EQ(renderer->SharedMesh, model.Footballs[6]->Mesh);
  // Without this check the test would also pass if both balls shared one mesh or had none.
  EXPECT_NE(model.Footballs[6]->Mesh, model.Footballs[0]->Mesh);
}
}  // namespace
