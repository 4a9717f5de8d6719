// The coach card and the first-coach popup in the running game: the popup's flow for a new
// profile (texts, highlight, the accept button, the saved choice, the card's pictures), no popup
// for a stored profile, the empty cards of a player who left the popup without choosing, the card's
// resizes, and the live-picture cameras that film only what shows.
#include "screens/popup_ui_controller.h"

#include <gtest/gtest.h>

#include "customisation/playercard_coach_card.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "platform/camera.h"
#include "screens/coach_picture_cameras.h"
#include "screens/coach_ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::UI::CoachPictureCameras;
using Code::Game::UI::CoachUIController;
using Code::Game::UI::PlayercardCoachCard;
using Code::Game::UI::PopupUIController;
using namespace screen_test;

class CoachScreensTest : public ::testing::Test {
 protected:
  void Start() {
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  PopupUIController& Popup() { return *Controller(*game).PopupUIController; }
  CoachUIController& Card() { return *Controller(*game).CoachUIController; }
  /// The two tinted pictures of a coach button: its background and the coach below it.
  std::pair<Color, Color> Tints(const std::string& name) {
    Button* button = name == "Kelvaro"  ? Popup().Kelvaro
                     : name == "Orrin"  ? Popup().Orrin
                     : name == "Tamsel" ? Popup().Tamsel
                                        : Popup().Vesko;
    const Transform* picture = button->transform().Find(name + " Picture");
    EXPECT_NE(picture, nullptr);
    if (!picture) return {};
    return {button->GetComponent<RawImage>()->GetColor(),
            picture->gameObject().GetComponent<RawImage>()->GetColor()};
  }
  CoachPictureCameras& Cameras() { return *game->scene->FindObjectOfType<CoachPictureCameras>(); }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(CoachScreensTest, ANewProfileChoosesItsFirstCoachInThePopup) {
  Start();
  game->RunSeconds(1.6f);
  ASSERT_TRUE(Popup().IsOpen());
  EXPECT_EQ(Popup().title->GetText(), "select your coach");
  EXPECT_EQ(Popup().description->GetText(),
            "Select your coach! You can change this later in the player card menu");
  EXPECT_EQ(Popup().acceptButton->gameObject().GetComponentInChildren<Text>()->GetText(), "Set");
  EXPECT_FALSE(Popup().acceptButton->Interactable) << "nothing chosen yet";
  EXPECT_FALSE(Click(*game, "acceptButton"));
  EXPECT_FALSE(Click(*game, "perfectTapBtn")) << "the tap area lies under the popup's backdrop";
  const char* names[] = {"Kelvaro", "Orrin", "Tamsel", "Vesko"};
  for (const char* name : names)
    EXPECT_EQ(Tints(name), std::make_pair(Color::White(), Color::White())) << name;

  for (const char* pick : {"Orrin", "Tamsel"}) {
    ASSERT_TRUE(Click(*game, pick));
    EXPECT_EQ(Popup().coachToSet, pick);
    EXPECT_TRUE(Popup().acceptButton->Interactable);
    for (const char* name : names) {
      const Color expected = std::string(name) == pick ? Color::White() : Popup().darkColor;
      EXPECT_EQ(Tints(name), std::make_pair(expected, expected)) << pick << ": " << name;
    }
  }
  ASSERT_TRUE(Click(*game, "acceptButton"));
  const auto tamsel = Model(*game).GetCoach("Tamsel");
  EXPECT_EQ(Model(*game).PlayerData->Coach, tamsel);
  EXPECT_EQ(StoredProfile(*game)["Coach"]["name"], "Tamsel");
  EXPECT_EQ(Card().bgBig->GetTexture(), tamsel->Texture);
  EXPECT_EQ(Card().bgSmall->GetTexture(), tamsel->Texture);
  EXPECT_EQ(Card().rawBig->GetTexture(), tamsel->renderTexture);
  EXPECT_EQ(Card().rawSmall->GetTexture(), tamsel->renderTexture);
  game->RunSeconds(2);
  EXPECT_FALSE(Popup().IsOpen());
  EXPECT_EQ(Popup().GetComponent<CanvasGroup>()->Alpha(), 0);
  EXPECT_TRUE(Click(*game, "perfectTapBtn")) << "the popup has gone: the tap area takes a tap";
}

TEST_F(CoachScreensTest, AStoredProfileGetsNoPopupAndKeepsItsCoach) {
  StoreProfile(dir.Path(), [](Code::Game::PlayerData&) {});
  Start();
  game->RunSeconds(2);
  EXPECT_FALSE(Popup().IsOpen());
  EXPECT_EQ(Popup().GetComponent<CanvasGroup>()->Alpha(), 0);
  EXPECT_EQ(Model(*game).PlayerData->Coach, nullptr) << "no coach stored, none chosen";
  game.reset();

  // With a stored coach the card shows that coach from the start.
  StoreProfile(dir.Path(), [](Code::Game::PlayerData& data) {
    data.Coach = std::make_shared<Code::Game::Coach>();
    data.Coach->Name = "Vesko";  // stored by name, resolved against the catalogue at load
  });
  Start();
  const auto vesko = Model(*game).GetCoach("Vesko");
  ASSERT_EQ(Model(*game).PlayerData->Coach, vesko);
  EXPECT_EQ(Card().rawBig->GetTexture(), vesko->renderTexture);
  EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(CoachScreensTest, APlayerWhoLeftThePopupWithoutChoosingSeesNoCoach) {
  Start();  // a new profile; the player quits while the popup asks for a coach
  game->RunSeconds(2);
  ASSERT_TRUE(Popup().IsOpen());
  game.reset();

  Start();
  game->RunSeconds(1);
  ASSERT_FALSE(Popup().IsOpen()) << "the popup comes only for a new profile";
  ASSERT_EQ(Model(*game).PlayerData->Coach, nullptr);
  const auto showsACoach = [&](const RawImage* image) {
    for (const auto& coach : Model(*game).Coaches)
      if (image->GetTexture() == coach->Texture || image->GetTexture() == coach->renderTexture)
        return coach->Name;
    return std::string();
  };
  ASSERT_TRUE(Click(*game, "perfectTapBtn"));  // the kick opens the coach card
  game->RunSeconds(0.5f);
  ASSERT_TRUE(Card().IsOpen());
  for (const RawImage* image : {Card().bgBig, Card().bgSmall, Card().rawBig, Card().rawSmall})
    EXPECT_EQ(showsACoach(image), "") << image->Name() << " stands in a coach";

  const PlayercardCoachCard& menuCard =
      *Controller(*game)
           .PlayercardMenuUIController->CoachCardSelect->GetComponent<PlayercardCoachCard>();
  EXPECT_EQ(showsACoach(menuCard.background), "");
  EXPECT_FALSE(menuCard.picture->IsEnabled()) << "no one on the player-card menu's coach card";
  EXPECT_EQ(menuCard.coachName->GetText(), "");

  // A coach chosen later fills the empty card.
  Model(*game).ChooseCoach(Model(*game).GetCoach("Tamsel"));
  game->RunFrames(1);
  EXPECT_EQ(showsACoach(menuCard.background), "Tamsel");
  EXPECT_TRUE(menuCard.picture->IsEnabled());
  EXPECT_EQ(menuCard.coachName->GetText(), "Tamsel");
}

TEST_F(CoachScreensTest, TheCardShrinksIntoItsInPlayPlaceAndGrowsBack) {
  StoreProfile(dir.Path());
  Start();
  RectTransform& holder = *Card().imageHolder;
  const Vector2 start = Card().StartPos();
  EXPECT_EQ(holder.AnchoredPosition(), start);
  Card().MakeSmall();
  // Mended fault: the two faces cross-faded, showing the coach twice over while the card shrank.
  for (int frame = 0; frame < 63; ++frame) {
    game->RunFrames(1);
    EXPECT_TRUE(Card().bigFace->Alpha() == 0 || Card().smallFace->Alpha() == 0)
        << "frame " << frame;
  }
  EXPECT_NEAR(holder.transform().LocalScale().x, CoachUIController::SmallScale, 1e-4);
  EXPECT_NEAR(holder.transform().LocalScale().z, CoachUIController::SmallScale, 1e-4);
  const Vector2 inPlay = Card().gameLoopPosition->AnchoredPosition();
  EXPECT_NEAR(holder.AnchoredPosition().x, inPlay.x, 0.01f);
  EXPECT_NEAR(holder.AnchoredPosition().y, inPlay.y, 0.01f);
  EXPECT_EQ(Card().smallFace->Alpha(), 1);
  // The retry closes the card: it grows back (1 s) while it fades out.
  Card().Close(0);
  game->RunSeconds(1.05f);
  EXPECT_NEAR(holder.transform().LocalScale().x, CoachUIController::BigScale, 1e-4);
  EXPECT_NEAR(holder.AnchoredPosition().x, start.x, 0.01f);
  EXPECT_EQ(Card().bigFace->Alpha(), 1);
}

TEST_F(CoachScreensTest, OnlyThePicturesOnScreenAreFilmed) {
  Start();  // new profile: the popup shows all four coaches
  game->RunSeconds(1);
  EXPECT_EQ(Cameras().ActiveCount(), 4);
  ASSERT_TRUE(Click(*game, "Orrin"));
  ASSERT_TRUE(Click(*game, "acceptButton"));
  game->RunSeconds(2.5f);
  EXPECT_EQ(Cameras().ActiveCount(), 0) << "popup gone, card closed";
  ASSERT_TRUE(Click(*game, "perfectTapBtn"));  // the tap opens the card
  game->RunSeconds(0.5f);
  EXPECT_EQ(Cameras().ActiveCount(), 1);
  const auto orrin = Model(*game).GetCoach("Orrin");
  for (const auto& entry : Cameras().cameras)
    EXPECT_EQ(entry.Lens->IsEnabled(), entry.Filmed == orrin) << entry.Filmed->Name;
}

}  // namespace
