// The catalogue: the shipped content, the loader's error reports, unlock refreshes and unlocks
// (including positions past the end of a short string), and coach lookup.
#include "content/catalogue_loader.h"

#include <gtest/gtest.h>

#include "content/content_file.h"
#include "core/game_model.h"
#include "tests/test_support.h"

using namespace Code::Game;

namespace {

// The empty log is half of the test: an entry the loader skipped or a member it defaulted would
// leave a report there, even if the counts below still came out right.
TEST(CatalogueTest, TheShippedCatalogueHasEveryItem) {
  LogCapture log;
  const CatalogueLists lists = LoadCatalogue(ContentDirectory() / "catalogue.json");
  EXPECT_TRUE(log.Lines().empty());
  ASSERT_EQ(lists.Coaches.size(), 4u);
  std::vector<std::string> coaches;
  for (const auto& c : lists.Coaches) coaches.push_back(c->Name);
  // The whole vector is compared, so the order of the coaches is pinned as well as their names.
  EXPECT_EQ(coaches, (std::vector<std::string>{"Kelvaro", "Orrin", "Tamsel", "Vesko"}));
  ASSERT_EQ(lists.Countries.size(), 24u);
  // Entry i must carry the enum value i, so a country's code doubles as its position in the list.
  // Reordering the countries in the content file breaks this even though no entry is lost.
  for (int i = 0; i < CountryCount; ++i)
    EXPECT_EQ(static_cast<int>(lists.Countries[i]->CountryCode), i);
  ASSERT_EQ(lists.Footballs.size(), 8u);
  ASSERT_EQ(lists.Clothes.size(), 8u);
  ASSERT_EQ(lists.Bodies.size(), 6u);
  ASSERT_EQ(lists.PlayercardBackgrounds.size(), 6u);
  // The first ball has to be the one a new profile selects by name, and its index 0 is the
  // position that a new profile's unlock string holds as '1'.
  EXPECT_EQ(lists.Footballs[0]->Name, "Old ball");
  EXPECT_EQ(lists.Footballs[0]->UnlockedDataIndex, 0);
  EXPECT_EQ(lists.Clothes[0]->ID, "clothing-1-Netherlands");
  EXPECT_EQ(lists.Bodies[0]->ID, "body-1-Netherlands");
  bool someHard = false;
  for (const auto& ball : lists.Footballs) someHard |= !ball->UseSoftCurrency;
  EXPECT_TRUE(someHard) << "some items are priced in hard currency";
}

TEST(CatalogueTest, BadEntriesAreReportedWithFileLineAndKeyAndSkipped) {
  const std::string text =
      "{\n"
      "  \"coaches\": [],\n"
      "  \"countries\": [{\"code\": \"XX\", \"name\": \"Nowhere\"}],\n"
      "  \"footballs\": [\n"
      "    {\"name\": \"Good\", \"index\": 0, \"cost\": 10},\n"
      "    {\"name\": \"Pricey\", \"index\": 1,\n"
      "     \"cost\": \"lots\"},\n"
      "    {\"name\": \"Far\", \"index\": 16}\n"
      "  ],\n"
      "  \"clothing\": [], \"faces\": [], \"playercardBackgrounds\": []\n"
      "}\n";
  LogCapture log;
  // Echo is off only while the expected errors are provoked; the capture still receives them. It
  // has to be switched back on, as the setting outlives this test.
  Debug::SetEcho(false);
  const auto file = ContentFile::FromText("catalogue.json", text);
  ASSERT_TRUE(file);
  const CatalogueLists lists = ParseCatalogue(*file);
  Debug::SetEcho(true);
  EXPECT_TRUE(log.Contains(
      "catalogue.json:3: countries[0].code: \"XX\" is no known country code; entry skipped",
      ELogLevel::ERROR));
  EXPECT_TRUE(log.Contains("catalogue.json:7: footballs[1].cost: must be a 32-bit whole number",
                           ELogLevel::ERROR));
  EXPECT_TRUE(log.ContainsFragment("catalogue.json:8: footballs[2].index: must be 0..15"));
  // Of three balls two remain. "Far" is dropped because index 16 lies past the sixteen positions
  // 0..15, while "Pricey" only loses its price.
  ASSERT_EQ(lists.Footballs.size(), 2u);
  EXPECT_EQ(lists.Footballs[1]->Cost, 0) << "a mistyped price takes its default";
  EXPECT_TRUE(lists.Countries.empty());
}

TEST(CatalogueTest, ASyntaxErrorNamesTheLine) {
  LogCapture log;
  Debug::SetEcho(false);
  // The stray comma after the brace is on the third line, which is the line the message must give.
  EXPECT_FALSE(ContentFile::FromText("catalogue.json", "{\n  \"coaches\": [\n    {,\n"));
  Debug::SetEcho(true);
  EXPECT_TRUE(log.ContainsFragment("catalogue.json:3: not valid JSON"));
}

TEST(UnlockStringTest, PositionsAreReadAndWrittenSafely) {
  EXPECT_TRUE(IsUnlockedAt("1000", 0));
  EXPECT_FALSE(IsUnlockedAt("1000", 1));
  EXPECT_FALSE(IsUnlockedAt("1x00", 1)) << "any other character counts as locked";
  EXPECT_FALSE(IsUnlockedAt("10", 5)) << "past the end counts as locked";
  EXPECT_FALSE(IsUnlockedAt("10", -1));

  std::string faces = "10";
  // Index 4 in a string of length 2: two zeros are added to make "1000", then the '1' is appended
  // as the fifth character.
  UnlockAt(faces, 4);
  EXPECT_EQ(faces, "10001") << "padded with '0' up to the index";
  std::string balls = "1000000000000000";
  UnlockAt(balls, 2);
  EXPECT_EQ(balls, "1010000000000000");
  // Unlocking an item twice sets the same '1' again; it must not toggle it.
  UnlockAt(balls, 2);
  EXPECT_EQ(balls, "1010000000000000");
}

// Members are built in this order and destroyed in reverse: the folder must exist before the game
// opens it and outlive the game, and the model reference is taken from the finished scene.
class ModelCatalogueTest : public ::testing::Test {
 protected:
  TempDir dir;
  GameSceneFixture game{dir.Path()};
  GameModel& model = *game.refs.Model;
};

TEST_F(ModelCatalogueTest, RefreshCopiesTheUnlockStrings) {
  model.UpdateFootballs();
  EXPECT_TRUE(model.Footballs[0]->Unlocked);
  EXPECT_FALSE(model.Footballs[1]->Unlocked);
  EXPECT_FALSE(model.Footballs[2]->Unlocked);

  // Positions 0 and 1 read as unlocked; position 5 is past the end of the string and so counts as
  // locked.
  model.PlayerData->Inventory.FaceUnlockedData = "11";  // shorter than the six faces
  model.UpdateFaces();
  EXPECT_TRUE(model.Bodies[1]->Unlocked);
  EXPECT_FALSE(model.Bodies[5]->Unlocked);
}

// The unlock string is the truth and each item's Unlocked flag is a copy of it. UnlockFootball
// changes and saves the string only, so the flag stays false until UpdateFootballs copies it
// again.
TEST_F(ModelCatalogueTest, UnlockingSavesButLeavesTheFlagForTheNextRefresh) {
  model.UnlockFootball(2);
  EXPECT_EQ(model.PlayerData->Inventory.FootballUnlockedData, "1010000000000000");
  // The stored text is searched rather than the profile in memory, which shows that the unlock
  // saved by itself.
  EXPECT_NE(game.settings.GetString(PlayerData::StoreKey).find("1010000000000000"),
            std::string::npos);
  EXPECT_FALSE(model.Footballs[2]->Unlocked);
  model.UpdateFootballs();
  EXPECT_TRUE(model.Footballs[2]->Unlocked);

  model.PlayerData->Inventory.FaceUnlockedData = "10";
  // The short string grows only as far as needed: "10" is padded to "10000", and the '1' for face
  // 5 becomes its sixth character.
  model.UnlockFace(5);
  EXPECT_EQ(model.PlayerData->Inventory.FaceUnlockedData, "100001");
}

TEST_F(ModelCatalogueTest, CoachesAreFoundByExactName) {
  // Asserted first because the next line dereferences the result.
  ASSERT_TRUE(model.GetCoach("Tamsel"));
  EXPECT_EQ(model.GetCoach("Tamsel")->Name, "Tamsel");
  EXPECT_EQ(model.GetCoach("tamsel"), nullptr);
  EXPECT_EQ(model.GetCoach(""), nullptr);
}

}  // namespace
