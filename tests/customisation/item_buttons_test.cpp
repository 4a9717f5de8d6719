// The item buttons in the running game: the locked and owned looks, wearing a face or a kit on both
// footballer models, choosing a ball, the buy popup opened by a locked item, Unlock per kind, and
// the two mended faults (a bought item is owned at once; a bought card background survives a
// restart).
#include <gtest/gtest.h>

#include "content/item_button_templates.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "customisation/unlockable_body_button.h"
#include "customisation/unlockable_card_bg_button.h"
#include "customisation/unlockable_clothing_button.h"
#include "customisation/unlockable_coach_button.h"
#include "customisation/unlockable_country_button.h"
#include "customisation/unlockable_football_button.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/screens/screen_test_support.h"

namespace {

using namespace Code::Game;
using namespace Code::Game::UI;
using namespace screen_test;

// The tests store a profile, call Start and build loose buttons with Make under their own holder.
// Clicks and Unlock calls on those buttons act on the real model, popup and menus of the running
// game, and the results are read from the model, the looks and the stored profile.
class ItemButtonsTest : public ::testing::Test {
 protected:
  // Unlike the catalogue updates, which the tests call themselves where they need them, the holder
  // is made here. After a restart it must be made anew, because the old one went with the old
  // scene.
  void Start() {
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
    holder = &game->scene->CreateObject("TestCarousel");
  }
  GameController& Game() { return Controller(*game); }
  Code::Game::GameModel& Model() { return screen_test::Model(*game); }

  /// A fresh copy of `recipe` initialised with `item`, as a carousel fill makes it.
  template <class B, class Item>
  B& Make(const SceneTemplate& recipe, const std::shared_ptr<Item>& item) {
    // The parent is the holder, so the copy lives in the scene as long as the game does.
    // References returned by Make are dead after game.reset().
    GameObject& copy =
        game->scene->Instantiate(recipe, {}, Quaternion::Identity(), &holder->transform());
    B& button = *copy.GetComponent<B>();
    // The player-card menu's line to the game, as its carousel gives it to the buttons it fills.
    button.Initialize(item, &Model(), &Game().PlayercardMenuUIController->ItemButtons);
    return button;
  }
  /// Names of the active children of `model` on `layer`.
  std::vector<std::string> Shown(Transform* model, const char* layer) {
    // The names come in the order of the children. An empty result means that nothing on the layer
    // is visible.
    std::vector<std::string> names;
    // Bodies and kits are children of the same model and differ by layer, so filtering by it keeps
    // a change of face from showing up in a check of the kit.
    const int id = game->scene->NameToLayer(layer);
    for (Transform* child : model->Children())
      if (child->gameObject().Layer() == id && child->gameObject().ActiveSelf())
        names.push_back(child->gameObject().Name());
    return names;
  }
  static bool LockedLook(const UnlockableItemButton& b) {
    // The picture darkened, not smeared: no blur on it.
    const Color tint = b.image->GetColor();
    // White has 1.0 in each channel, so a tint below 0.6 in red and green tells a darkened picture
    // from an owned one. Padlock and cost must be visible as well, so a half-applied look does not
    // pass.
    return !b.effect && tint.r < 0.6f && tint.g < 0.6f && b.lockImg->IsEnabled() &&
           b.costContainer->ActiveSelf();
  }
  ItemBuyPopupMenuUIController& Popup() { return *Game().BuyItemPopupUICOntroller; }

  // Declared before game and so destroyed after it, which keeps the directory in place while the
  // game shuts down.
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
  GameObject* holder = nullptr;
};

TEST_F(ItemButtonsTest, InitializeShowsTheItemAndTheLookOfItsUnlockedFlag) {
  StoreProfile(dir.Path());
  Start();
  // Brings the catalogues up to date before items are taken from them, so that flags and pictures
  // are in place when the buttons copy them.
  Model().UpdateFaces();
  Model().UpdateClothing();
  Model().UpdateFootballs();
  const auto& face = Model().Bodies[1];
  // Without this, a missing texture on both sides would count as equal below and the picture check
  // would pass with nothing shown.
  ASSERT_TRUE(face->Texture);
  UnlockableBodyButton& locked = Make<UnlockableBodyButton>(item_buttons::BodyButton(), face);
  EXPECT_EQ(locked.name->GetText(), face->Name);
  EXPECT_EQ(locked.costText->GetText(), std::to_string(face->Cost));
  EXPECT_EQ(locked.image->GetTexture(), face->Texture);
  EXPECT_EQ(locked.CurrencyImage->GetSprite(), locked.SoftCurrencySpr);
  EXPECT_TRUE(LockedLook(locked));

  const auto hardBall = Model().Footballs.back();
  // The last ball stands for the hard-currency case. The check stops the test if the catalogue's
  // order changes and that no longer holds.
  ASSERT_FALSE(hardBall->UseSoftCurrency);
  UnlockableFootballButton& gem =
      Make<UnlockableFootballButton>(item_buttons::FootballButton(), hardBall);
  EXPECT_EQ(gem.CurrencyImage->GetSprite(), gem.HardCurrencySpr);
  EXPECT_TRUE(LockedLook(gem));

  // Index 0 is owned in a new profile: its picture in its own colours, no padlock, no cost.
  for (UnlockableItemButton* owned : std::initializer_list<UnlockableItemButton*>{
           &Make<UnlockableBodyButton>(item_buttons::BodyButton(), Model().Bodies[0]),
           &Make<UnlockableClothingButton>(item_buttons::ClothingButton(), Model().Clothes[0]),
           &Make<UnlockableFootballButton>(item_buttons::FootballButton(), Model().Footballs[0])}) {
    // White leaves the picture's own colours unchanged, the opposite of the dark tint that
    // LockedLook asks for.
    EXPECT_EQ(owned->image->GetColor(), Color::White());
    EXPECT_FALSE(owned->lockImg->IsEnabled());
    EXPECT_FALSE(owned->costContainer->ActiveSelf());
  }
}

TEST_F(ItemButtonsTest, AClickOnAnOwnedFaceOrKitWearsItOnBothModelsAndSaves) {
  StoreProfile(dir.Path(), [](PlayerData& p) {
    // Position 1 of the faces and position 2 of the kits are '1', matching the indexes taken
    // below, so both clicks fall on owned items.
    p.Inventory.FaceUnlockedData = "1100000000000000";
    p.Inventory.ClothingUnlockedData = "1010000000000000";
  });
  Start();
  Model().UpdateFaces();
  Model().UpdateClothing();
  const auto& face = Model().Bodies[1];
  const auto& kit = Model().Clothes[2];
  // Taken before the face is clicked, to show later that changing the body left the kit alone.
  const std::vector<std::string> kitBefore = Shown(Model().PlayerModel, "Clothing");

  const int saves = Model().SaveCount();
  Make<UnlockableBodyButton>(item_buttons::BodyButton(), face).button->Click();
  // Comparing with a list of one name shows two things at once: the chosen body is visible and the
  // one worn before is hidden. The second model is the one on the player card.
  for (Transform* model : {Model().PlayerModel, Model().PlayerCardPlayerModel})
    EXPECT_EQ(Shown(model, "Body"), std::vector<std::string>{face->ID});
  EXPECT_EQ(Shown(Model().PlayerModel, "Clothing"), kitBefore) << "other layers untouched";
  EXPECT_EQ(StoredProfile(*game)["SelectedBodyID"], face->ID);
  // Wearing on two models still has to cost a single save.
  EXPECT_EQ(Model().SaveCount(), saves + 1);
  EXPECT_FALSE(Popup().Calling()) << "an owned item never opens the popup";

  Make<UnlockableClothingButton>(item_buttons::ClothingButton(), kit).button->Click();
  for (Transform* model : {Model().PlayerModel, Model().PlayerCardPlayerModel})
    EXPECT_EQ(Shown(model, "Clothing"), std::vector<std::string>{kit->ID});
  EXPECT_EQ(StoredProfile(*game)["SelectedClothingID"], kit->ID);
}

TEST_F(ItemButtonsTest, WearingAnIdThatNoChildHasHidesTheLayerKeepsTheSelectionAndSaves) {
  StoreProfile(dir.Path());
  Start();
  // A copy of the first face with the ID in capitals. The original is left alone, and its child on
  // the model differs in case alone.
  auto ghost = std::make_shared<Face>(*Model().Bodies[0]);
  ghost->ID = "BODY-1-NETHERLANDS";  // names match exactly, case included
  // Owned, so that the click goes on to wear the face instead of opening the popup.
  ghost->Unlocked = true;
  const int saves = Model().SaveCount();
  Make<UnlockableBodyButton>(item_buttons::BodyButton(), ghost).button->Click();
  // The old body is hidden although no child matches the new ID, which leaves the layer empty.
  EXPECT_TRUE(Shown(Model().PlayerModel, "Body").empty());
  // The selection stays on the last ID that did match, so the unusable one does not reach the
  // profile. The save takes place all the same.
  EXPECT_EQ(Model().PlayerData->SelectedBodyID, "body-1-Netherlands");
  EXPECT_EQ(Model().SaveCount(), saves + 1);
}

TEST_F(ItemButtonsTest, AClickOnAnOwnedBallShowsItOnTheBallModel) {
  // Position 3 is '1', which makes the ball taken below an owned one.
  StoreProfile(dir.Path(), [](PlayerData& p) { p.Inventory.FootballUnlockedData = "1001"; });
  Start();
  Model().UpdateFootballs();
  const auto& ball = Model().Footballs[3];
  ASSERT_TRUE(ball->Unlocked);
  Make<UnlockableFootballButton>(item_buttons::FootballButton(), ball).button->Click();
  // Three places have to agree: the name the menu reports, the mesh on the ball model and the ID
  // in the stored profile.
  EXPECT_EQ(Game().FootballMenuUIController->ShownBall(), ball->Name);
  EXPECT_EQ(Game().FootballMenuUIController->ballRenderer->SharedMesh, ball->Mesh);
  EXPECT_EQ(StoredProfile(*game)["SelectedBallID"], ball->Name);
}

TEST_F(ItemButtonsTest, ALockedItemOpensTheBuyPopupWithItsNamePictureAndPrice) {
  StoreProfile(dir.Path());
  Start();
  Model().UpdateClothing();
  // The last kit is priced in hard currency, which is why its cost is looked for in the
  // hard-currency text below.
  const auto& kit = Model().Clothes.back();
  UnlockableClothingButton& button =
      Make<UnlockableClothingButton>(item_buttons::ClothingButton(), kit);
  button.button->Click();
  // The popup knows its caller straight after the click, before a frame has run, whereas being
  // open takes a moment. That is why IsOpen is read a second later.
  EXPECT_EQ(Popup().Calling(), &button);
  EXPECT_EQ(Popup().title->GetText(), kit->Name);
  EXPECT_EQ(Popup().image->GetTexture(), kit->Texture);
  EXPECT_EQ(Popup().hardCurrency->GetText(), std::to_string(kit->Cost));
  game->RunSeconds(1);
  EXPECT_TRUE(Popup().IsOpen());
}

// Mended fault: a five-figure price ran into the coin at the left end of its pill.
TEST_F(ItemButtonsTest, TheDearestPriceStaysClearOfItsCoin) {
  StoreProfile(dir.Path());
  Start();
  // Starts from the first kit and moves on at a strictly higher price, so of two equally dear kits
  // the earlier one stays.
  std::shared_ptr<Clothing> dearest = Model().Clothes.front();
  for (const auto& kit : Model().Clothes)
    if (kit->Cost > dearest->Cost) dearest = kit;
  // The case under test needs at least five digits. With a cheaper catalogue the layout check
  // would pass without testing it.
  ASSERT_GE(std::to_string(dearest->Cost).size(), 5u);
  UnlockableClothingButton& button =
      Make<UnlockableClothingButton>(item_buttons::ClothingButton(), dearest);
  // Horizontal extents in the pill's own units, from its left edge.
  const RectTransform& pill = *button.costContainer->GetComponent<RectTransform>();
  // Turns a rectangle's anchor, offset and pivot into the left and right ends of something `width`
  // wide at its centre. In a pill 100 wide, anchor 0, position 10, pivot 0 and size 20 give a
  // centre of 0 + 10 + 10 = 20, so a width of 20 spans 10 to 30.
  const auto span = [&](const RectTransform& r, float width) {
    const float centre = r.AnchorMin().x * pill.SizeDelta().x + r.AnchoredPosition().x +
                         (0.5f - r.Pivot().x) * r.SizeDelta().x;
    return std::make_pair(centre - width / 2, centre + width / 2);
  };
  const RectTransform& coinRect = *button.CurrencyImage->GetComponent<RectTransform>();
  const RectTransform& priceRect = *button.costText->GetComponent<RectTransform>();
  Text& price = *button.costText;
  // The preferred width belongs to the full font size, so it is scaled down to the size really
  // drawn. A width of 60 at size 30 that is drawn at 24 becomes 48.
  const float drawn = price.PreferredWidth() * price.EffectiveFontSize() / price.FontSize;
  const auto coin = span(coinRect, coinRect.SizeDelta().x);
  // Uses the drawn width and not the rectangle's, on the footing that the digits are centred in
  // it. The coin fills its rectangle, so its own size serves there.
  const auto digits = span(priceRect, drawn);
  // More than two units must lie between the coin's right end and the first digit.
  EXPECT_GT(digits.first, coin.second + 2) << price.GetText() << " reaches the coin";
  EXPECT_LT(digits.second, pill.SizeDelta().x) << price.GetText() << " runs out of the pill";
  // Shrinking is allowed as a way to fit, but not below the text's own minimum.
  EXPECT_GE(price.EffectiveFontSize(), price.MinFontSize);
}

// Mended fault: the flag follows the unlock string at once, so the second click wears the item
// instead of opening the popup and charging again.
TEST_F(ItemButtonsTest, AfterUnlockTheItemIsOwnedAtOnceAndTheNextClickWearsIt) {
  StoreProfile(dir.Path());
  Start();
  Model().UpdateFaces();
  Model().UpdateClothing();
  Model().UpdateFootballs();
  // Holds pointers and a function instead of values, because the unlock string and the flag are
  // read after Unlock has changed them. The lambdas capture by reference, so face, kit and ball
  // have to outlive the array.
  struct Case {
    UnlockableItemButton* button;
    const std::string* unlockString;
    int index;
    std::function<bool()> owned;
  };
  const auto& face = Model().Bodies[2];
  const auto& kit = Model().Clothes[3];
  const auto& ball = Model().Footballs[4];
  const PlayerInventory& inventory = Model().PlayerData->Inventory;
  const Case cases[] = {
      {&Make<UnlockableBodyButton>(item_buttons::BodyButton(), face), &inventory.FaceUnlockedData,
       face->UnlockedDataIndex, [&] { return face->Unlocked; }},
      {&Make<UnlockableClothingButton>(item_buttons::ClothingButton(), kit),
       &inventory.ClothingUnlockedData, kit->UnlockedDataIndex, [&] { return kit->Unlocked; }},
      {&Make<UnlockableFootballButton>(item_buttons::FootballButton(), ball),
       &inventory.FootballUnlockedData, ball->UnlockedDataIndex, [&] { return ball->Unlocked; }},
  };
  for (const Case& c : cases) {
    // Called directly, without the popup, so no payment is involved and the test sees what
    // unlocking does by itself.
    c.button->Unlock();
    EXPECT_TRUE(c.button->ShowsOwnedLook());
    // The index is the item's own UnlockedDataIndex and not its place in the catalogue. `at`
    // throws on a string that is too short instead of reading past its end.
    EXPECT_EQ(c.unlockString->at(static_cast<std::size_t>(c.index)), '1');
    EXPECT_TRUE(c.owned());
    c.button->button->Click();
    EXPECT_FALSE(Popup().Calling()) << "the second click must not open the popup";
  }
  // Checked after the loop: the clicks on the face, the kit and the ball must not have undone one
  // another. The face is read from one model and the kit from the other.
  EXPECT_EQ(Shown(Model().PlayerModel, "Body"), std::vector<std::string>{face->ID});
  EXPECT_EQ(Shown(Model().PlayerCardPlayerModel, "Clothing"), std::vector<std::string>{kit->ID});
  EXPECT_EQ(Game().FootballMenuUIController->ShownBall(), ball->Name);
  const Json stored = StoredProfile(*game);
  EXPECT_EQ(stored["SelectedBodyID"], face->ID);
  EXPECT_EQ(stored["Inventory"]["FootballUnlockedData"], inventory.FootballUnlockedData);
}

// Mended fault: a bought card background is remembered under its own key, read back at start-up.
TEST_F(ItemButtonsTest, ABoughtCardBackgroundIsChosenAndStillOwnedAfterARestart) {
  StoreProfile(dir.Path());
  Start();
  const auto bg = Model().PlayercardBackgrounds[2];
  // Locked at the outset, so that the ownership seen after the restart must come from this
  // purchase.
  ASSERT_FALSE(bg->Unlocked);
  UnlockableCardBGButton& button = Make<UnlockableCardBGButton>(item_buttons::CardBGButton(), bg);
  EXPECT_TRUE(LockedLook(button));
  button.Unlock();
  EXPECT_TRUE(bg->Unlocked);
  EXPECT_TRUE(button.ShowsOwnedLook());
  // The profile points at the catalogue's own object, while the stored form is compared by name.
  EXPECT_EQ(Model().PlayerData->PLayercardBG, bg);
  EXPECT_EQ(StoredProfile(*game)["PLayercardBG"]["name"], bg->Name);
  const std::string name = bg->Name;

  // Destroys the first game before the second is built on the same directory. The button made
  // above is gone from here on.
  game.reset();
  Start();
  // The second game has its own background objects, so this one cannot equal `bg` as a pointer,
  // and the comparison goes by name.
  const auto again = Model().PlayercardBackgrounds[2];
  EXPECT_EQ(again->Name, name);
  EXPECT_TRUE(again->Unlocked);
  EXPECT_FALSE(Model().PlayercardBackgrounds[3]->Unlocked) << "only the bought one";
  UnlockableCardBGButton& fresh = Make<UnlockableCardBGButton>(item_buttons::CardBGButton(), again);
  EXPECT_TRUE(fresh.ShowsOwnedLook());
  // An owned background's click chooses it again without the popup.
  Model().PlayerData->PLayercardBG = Model().PlayercardBackgrounds[0];
  // The first background was set as the current one just before, so the click has something to
  // change. Without that, a click that did nothing would pass as well.
  fresh.button->Click();
  EXPECT_FALSE(Popup().Calling());
  EXPECT_EQ(Model().PlayerData->PLayercardBG, again);
}

TEST_F(ItemButtonsTest, AnUnreadableOwnedBackgroundsEntryKeepsTheAuthoredOwnership) {
  StoreProfile(dir.Path());
  // Text that cannot be parsed as a list, put in before Start because the entry is read at
  // start-up.
  StoredSettings(dir.Path()).SetString(GameModel::OwnedCardBackgroundsKey, "{not a list");
  Start();
  // The first background is owned and the second locked, as they are without a stored entry: the
  // bad text neither grants nor takes away ownership, and the game still starts.
  EXPECT_TRUE(Model().PlayercardBackgrounds[0]->Unlocked);
  EXPECT_FALSE(Model().PlayercardBackgrounds[1]->Unlocked);
  // The bad entry must leave a trace in the log and not be passed over in silence.
  EXPECT_TRUE(game->log.ContainsFragment("Owned card backgrounds"));
}

TEST_F(ItemButtonsTest, CountryAndCoachButtonsAlwaysAskAndUnlockAppliesTheChoice) {
  StoreProfile(dir.Path());
  Start();
  const auto& country = Model().Countries[5];
  UnlockableCountryButton& flag =
      Make<UnlockableCountryButton>(item_buttons::CountryButton(), country);
  // Makes the comparison below meaningful, since two missing textures would also be equal.
  ASSERT_TRUE(country->Texture);
  EXPECT_EQ(flag.image->GetTexture(), country->Texture);
  EXPECT_EQ(flag.name->GetText(), country->Name);
  flag.button->Click();
  EXPECT_EQ(Popup().Calling(), &flag);
  // Stands in for the popup's confirmation: the click has merely opened the question, and Unlock
  // is what applies the country.
  flag.Unlock();
  EXPECT_EQ(Model().PlayerData->Country, country->CountryCode);
  // The profile stores the country code as a number, hence the cast before comparing.
  EXPECT_EQ(StoredProfile(*game)["Country"], static_cast<int>(country->CountryCode));

  const auto& coach = Model().Coaches[2];
  UnlockableCoachButton& card = Make<UnlockableCoachButton>(item_buttons::CoachButton(), coach);
  // The coach's picture is a render texture in an element of its own, coachTex, and not in the
  // image that the country's flag uses.
  EXPECT_EQ(card.coachTex->GetTexture(), coach->renderTexture);
  card.button->Click();
  EXPECT_EQ(Popup().Calling(), &card);
  card.Unlock();
  EXPECT_EQ(Model().PlayerData->Coach, coach);
  // The coach is stored as an object with a name, unlike the country's plain number.
  EXPECT_EQ(StoredProfile(*game)["Coach"]["name"], coach->Name);
}

}  // namespace
