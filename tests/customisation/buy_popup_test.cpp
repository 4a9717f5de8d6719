// The item buy popup in the running game: a purchase in soft and in hard currency exactly at the
// price and one short (the red flash, nothing changed), the unlock and the payment in one save,
// the confirmations of countries and coaches that charge nothing, the picture's size per kind,
// and only the latest opening's handler on "Buy".
#include "customisation/item_buy_popup_menu_ui_controller.h"
#include "customisation/playercard_menu_ui_controller.h"

#include <gtest/gtest.h>

#include "content/item_button_templates.h"
#include "customisation/unlockable_body_button.h"
#include "customisation/unlockable_card_bg_button.h"
#include "customisation/unlockable_clothing_button.h"
#include "customisation/unlockable_coach_button.h"
#include "customisation/unlockable_country_button.h"
#include "customisation/unlockable_football_button.h"
#include "platform/ui.h"
#include "tests/screens/screen_test_support.h"

namespace {

using namespace Code::Game;
using namespace Code::Game::UI;
using namespace screen_test;

// Every test calls Start first, since game and holder are null until then and the helpers below
// dereference them. Make then builds a button from an item, OpenFor or a click brings up the
// popup, and Buy presses its button.
class BuyPopupTest : public ::testing::Test {
 protected:
  // The balances go into the stored profile before the game is built on the same directory, so the
  // game reads them as it starts. Changing p afterwards would reach nobody.
  void Start(std::int32_t soft, std::int32_t hard) {
    StoreProfile(dir.Path(), [&](PlayerData& p) {
      p.Inventory.SoftCurrency = soft;
      p.Inventory.HardCurrency = hard;
    });
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
    // Parent for the buttons that Make creates, kept apart from the game's own carousels so that
    // their contents stay as they were.
    holder = &game->scene->CreateObject("TestCarousel");
    // The tests take items from these catalogues by index and build buttons from them, so the
    // catalogues are brought up to date before the first Make.
    Model().UpdateFaces();
    Model().UpdateClothing();
    Model().UpdateFootballs();
  }
  GameController& Game() { return Controller(*game); }
  Code::Game::GameModel& Model() { return screen_test::Model(*game); }
  ItemBuyPopupMenuUIController& Popup() { return *Game().BuyItemPopupUICOntroller; }
  // B has to be the component that the recipe puts on its object, because the result of
  // GetComponent is dereferenced unchecked. Item is deduced from the shared pointer and has to be
  // the kind that B's Initialize takes.
  template <class B, class Item>
  B& Make(const SceneTemplate& recipe, const std::shared_ptr<Item>& item) {
    GameObject& copy =
        game->scene->Instantiate(recipe, {}, Quaternion::Identity(), &holder->transform());
    B& button = *copy.GetComponent<B>();
    // The player-card menu's line to the game, as its carousel gives it to the buttons it fills.
    button.Initialize(item, &Model(), &Game().PlayercardMenuUIController->ItemButtons);
    return button;
  }
  /// Opens the popup through the item's button and waits until it is up.
  void OpenFor(UnlockableItemButton& button) {
    // A failed ASSERT returns from this helper alone, and the calling test runs on. RunUntil's
    // result is tested against 0 because a negative value stands for a condition that did not come
    // true in time.
    ASSERT_TRUE(button.button->Click());
    ASSERT_GE(RunUntil(
                  *game, [&] { return Popup().IsOpen(); }, 3),
              0);
  }
  // Passes on what Click reports about the press itself. It says nothing about whether the
  // purchase went through, so the tests check balance and ownership separately.
  bool Buy() { return Popup().buyButton->Click(); }
  Vector2 PictureSize() { return Popup().image->GetComponent<RectTransform>()->SizeDelta(); }

  // Declared before game, so it is destroyed after it: the directory outlives the game that works
  // on it.
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
  GameObject* holder = nullptr;
};

struct PurchaseCase {
  const char* what;
  bool soft;
  // Taken off the balance of the currency under test. One short on a soft price of 6000 gives a
  // purse of 5999.
  int shortBy;  // 0: exactly the price
};

class BuyPopupPurchaseTest : public BuyPopupTest,
                             public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(BuyPopupPurchaseTest, TheBalanceDecidesAndAPurchaseIsOneSave) {
  // With {soft, 1} the purse holds 5999 soft and 25 hard, with {hard, 1} 6000 soft and 24 hard.
  // The currency not under test stays at its full amount, so a check against the wrong balance
  // would let the refused purchase through.
  const PurchaseCase c = GetParam();
  // A soft face (Rafa) or a hard face (Star), and a balance of the price less `shortBy`.
  Start(6000 - (c.soft ? c.shortBy : 0), 25 - (c.soft ? 0 : c.shortBy));
  const auto& face = Model().Bodies[c.soft ? 1 : 5];
  // Pins the two catalogue entries the balances were worked out for. If their currency or price
  // changes, the test stops here instead of testing some other margin.
  ASSERT_EQ(face->UseSoftCurrency, c.soft);
  ASSERT_EQ(face->Cost, c.soft ? 6000 : 25);
  UnlockableBodyButton& button = Make<UnlockableBodyButton>(item_buttons::BodyButton(), face);
  OpenFor(button);
  EXPECT_EQ(Popup().BuyLabel(), "Buy");
  EXPECT_EQ(Popup().softCurrencyContainer->ActiveSelf(), c.soft);
  EXPECT_EQ(Popup().hardCurrencyCOntainer->ActiveSelf(), !c.soft);
  EXPECT_FALSE(Popup().selectCountryTextContainer->ActiveSelf());
  Text& price = c.soft ? *Popup().softCurrency : *Popup().hardCurrency;
  EXPECT_EQ(price.GetText(), std::to_string(face->Cost));
  // A reference into the live inventory, so reading it after the click shows the new amount, while
  // `before` is a copy. It relies on the PlayerData object staying the same one throughout the
  // test.
  const std::int32_t& balance = c.soft ? Model().PlayerData->Inventory.SoftCurrency
                                       : Model().PlayerData->Inventory.HardCurrency;
  const std::int32_t before = balance;
  const int saves = Model().SaveCount();
  const std::string unlocks = Model().PlayerData->Inventory.FaceUnlockedData;

  // The press is expected to be taken in the short cases too: the refusal comes from the handler
  // and not from a disabled button.
  ASSERT_TRUE(Buy());
  if (c.shortBy > 0) {
    EXPECT_EQ(balance, before);
    EXPECT_EQ(Model().PlayerData->Inventory.FaceUnlockedData, unlocks);
    EXPECT_EQ(Model().SaveCount(), saves) << "nothing stored";
    EXPECT_FALSE(button.ShowsOwnedLook());
    // The colour is sampled 0.2 s after the press, when it must be red, and again at 0.35 s, when
    // it must be white.
    game->RunSeconds(0.2f);
    EXPECT_EQ(price.GetColor(), Color::Red()) << "the flash";
    game->RunSeconds(0.15f);
    EXPECT_EQ(price.GetColor(), Color::White());
    ASSERT_TRUE(Buy());  // a second refusal overlaps the first; both end white
    // Far longer than the 0.35 s in which the single flash was over, so a leftover of either
    // overlapping flash would show as a colour other than white.
    game->RunSeconds(2.5f);
    EXPECT_EQ(price.GetColor(), Color::White());
    EXPECT_TRUE(Popup().IsOpen()) << "stays open so the player can cancel";
    return;
  }
  // The purse held exactly the price, so 6000 - 6000 or 25 - 25 leaves nothing.
  EXPECT_EQ(balance, 0);
  EXPECT_TRUE(face->Unlocked);
  EXPECT_TRUE(button.ShowsOwnedLook());
  EXPECT_EQ(Model().SaveCount(), saves + 1) << "the unlock and the payment in one save";
  // Read back from storage, because the live model could be right while the save missed a part of
  // the purchase.
  const Json stored = StoredProfile(*game);
  EXPECT_EQ(stored["Inventory"][c.soft ? "SoftCurrency" : "HardCurrency"], 0);
  EXPECT_EQ(stored["Inventory"]["FaceUnlockedData"],
            Model().PlayerData->Inventory.FaceUnlockedData);
  EXPECT_EQ(stored["SelectedBodyID"], face->ID) << "worn at once";
  // Leaves the popup time to close before its state is read.
  game->RunSeconds(2);
  EXPECT_FALSE(Popup().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(SoftAndHard, BuyPopupPurchaseTest,
                         ::testing::Values(PurchaseCase{"soft, exactly", true, 0},
                                           PurchaseCase{"soft, one short", true, 1},
                                           PurchaseCase{"hard, exactly", false, 0},
                                           PurchaseCase{"hard, one short", false, 1}),
                         [](const auto& info) {
                           // Builds names such as HardOneShort. GoogleTest takes only letters,
                           // digits and underscores here, so the `what` texts with their commas
                           // and spaces could not serve as names.
                           return std::string(info.param.soft ? "Soft" : "Hard") +
                                  (info.param.shortBy ? "OneShort" : "Exactly");
                         });

TEST_F(BuyPopupTest, CountriesAndCoachesAreConfirmedAndChargeNothing) {
  // Both purses exceed the prices set below, 5000 and 50, so a wrongly made charge would succeed
  // and show in the balance.
  Start(100000, 100);
  // A copy, so that the changed price does not reach the catalogue's own country.
  auto country = std::make_shared<Country>(*Model().Countries[8]);
  country->Cost = 5000;  // whatever the asset says, nothing is paid
  UnlockableCountryButton& flag =
      Make<UnlockableCountryButton>(item_buttons::CountryButton(), country);
  // No frames run between this click and the checks, so the click itself has to fill in the
  // question, the label and the picture size.
  flag.button->Click();
  EXPECT_EQ(Popup().Question(),
            "Are you sure you want to set " + country->Name + " as your home country?");
  EXPECT_EQ(Popup().BuyLabel(), "Set");
  EXPECT_FALSE(Popup().softCurrencyContainer->ActiveSelf());
  EXPECT_FALSE(Popup().hardCurrencyCOntainer->ActiveSelf());
  EXPECT_FALSE(Popup().coachImage->IsEnabled());
  EXPECT_EQ(PictureSize(), Vector2(250, 150));
  ASSERT_TRUE(Buy());
  EXPECT_EQ(Model().PlayerData->Country, country->CountryCode);
  EXPECT_EQ(Model().PlayerData->Inventory.SoftCurrency, 100000);

  auto coach = std::make_shared<Coach>(*Model().Coaches[3]);
  // Priced at 50 hard with 100 in the purse: a charge would leave 50, and both the live and the
  // stored balance must still read 100.
  coach->UseSoftCurrency = false;
  coach->Cost = 50;
  UnlockableCoachButton& card = Make<UnlockableCoachButton>(item_buttons::CoachButton(), coach);
  card.button->Click();
  EXPECT_EQ(Popup().Question(), "Are you sure you want to set " + coach->Name + " as your coach?");
  EXPECT_TRUE(Popup().coachImage->IsEnabled());
  EXPECT_EQ(Popup().coachImage->GetTexture(), coach->renderTexture);
  EXPECT_EQ(PictureSize(), Vector2(250, 300));
  ASSERT_TRUE(Buy());
  // Compares pointers, so the profile has to hold the very copy given to the button and not the
  // catalogue's coach of the same name.
  EXPECT_EQ(Model().PlayerData->Coach, coach);
  EXPECT_EQ(Model().PlayerData->Inventory.HardCurrency, 100);
  EXPECT_EQ(StoredProfile(*game)["Inventory"]["HardCurrency"], 100);

  // Any other kind afterwards hides the coach picture again and has its own size.
  Make<UnlockableCardBGButton>(item_buttons::CardBGButton(), Model().PlayercardBackgrounds[1])
      .button->Click();
  // The same popup serves all the kinds, so whatever the coach left behind would still be visible
  // here.
  EXPECT_FALSE(Popup().coachImage->IsEnabled());
  EXPECT_EQ(PictureSize(), Vector2(300, 425));
  EXPECT_EQ(Popup().image->GetComponent<RectTransform>()->AnchoredPosition(), Vector2(0, 74));
  Make<UnlockableFootballButton>(item_buttons::FootballButton(), Model().Footballs[2])
      .button->Click();
  EXPECT_EQ(PictureSize(), Vector2(300, 300));
}

TEST_F(BuyPopupTest, OnlyTheLatestOpeningsHandlerBuys) {
  Start(100000, 0);
  UnlockableClothingButton& a =
      Make<UnlockableClothingButton>(item_buttons::ClothingButton(), Model().Clothes[1]);
  UnlockableClothingButton& b =
      Make<UnlockableClothingButton>(item_buttons::ClothingButton(), Model().Clothes[2]);
  OpenFor(a);
  // Cancelling leaves A unbought, and the two seconds let the popup close, so the second opening
  // starts from a closed popup.
  ASSERT_TRUE(Popup().cancelButton->Click());
  game->RunSeconds(2);
  EXPECT_FALSE(Popup().IsOpen());
  OpenFor(b);
  ASSERT_TRUE(Buy());
  EXPECT_FALSE(Model().Clothes[1]->Unlocked) << "A's handler is gone";
  EXPECT_TRUE(Model().Clothes[2]->Unlocked);
  // The purse would have covered more than one kit, so a second handler running would show here as
  // a larger sum taken.
  EXPECT_EQ(Model().PlayerData->Inventory.SoftCurrency, 100000 - Model().Clothes[2]->Cost);
}

TEST_F(BuyPopupTest, APriceOfZeroPassesWithAnEmptyPurse) {
  Start(0, 0);
  // A copy made free and locked. It has to be locked because a click on an owned ball chooses it
  // instead of opening the popup.
  auto free = std::make_shared<Football>(*Model().Footballs[1]);
  free->Cost = 0;
  free->Unlocked = false;
  UnlockableFootballButton& button =
      Make<UnlockableFootballButton>(item_buttons::FootballButton(), free);
  OpenFor(button);
  // The lower edge of the price check: a balance of 0 against a price of 0 counts as enough.
  ASSERT_TRUE(Buy());
  EXPECT_TRUE(button.ShowsOwnedLook());
  EXPECT_EQ(Model().PlayerData->Inventory.SoftCurrency, 0);
}

}  // namespace
