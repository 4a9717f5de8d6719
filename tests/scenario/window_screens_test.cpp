// Every screen whole in the real window at the phone shapes most people hold (9:16, 9:19.5, 9:20)
// and on a 3:4 tablet: the game runs in a window of each size on its own virtual display, is
// played with the X server's pointer (xdotool) from screen to screen, and at each screen the
// layout report of its state dump must show every named button and label wholly on the screen with
// none overlapping, and the screen's own pixels must show the edge buttons where the report puts
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scenario/window_game.h"
#include "tests/support/layout_checks.h"

namespace {

using window_test::OpenWindowGame;
using window_test::WindowGame;

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape Shapes[] = {
    {"360x640", 360, 640}, {"390x844", 390, 844}, {"412x915", 412, 915}, {"768x1024", 768, 1024}};

/// What stands on the screen: each node's name, fade and rounded rectangle.
std::string Fingerprint(const Json& state) {
  std::string print;
  for (const Json& node : state["layout"]["nodes"]) {
    print += node["name"].get<std::string>() + ":" + std::to_string(node.value("alpha", 1.0));
    for (const Json& v : node["rect"]) print += "," + std::to_string(std::lround(v.get<double>()));
    print += ";";
  }
  return print;
}

/// The node called `name` that is on the screen, or null.
const Json* OnScreen(const Json& state, const std::string& name) {
  for (const Json& node : state["layout"]["nodes"])
    if (node["name"] == name && !node.value("offscreen", false) && !node.value("hidden", false))
      return &node;
  return nullptr;
}

class WindowScreensTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override { OpenWindowGame(window, GetParam().width, GetParam().height); }

  /// The state once `names` are on the screen and nothing has moved, come or gone for 10 frames.
  Json Settled(const std::vector<std::string>& names, const std::string& what) {
    std::string last;
    long long since = 0;
    return window->WaitFor(
        [&](const Json& state) {
          for (const std::string& name : names)
            if (!OnScreen(state, name)) return false;
          const std::string now = Fingerprint(state);
          const long long frame = state["frames"].get<long long>();
          if (now != last) {
            last = now;
            since = frame;
          }
          return frame - since >= 10;
        },
        what + " at rest", 30);
  }

  /// The mean colour of `length` pixels of row `y` from `x`, as three 0..255 channels.
  std::vector<double> Mean(int x, int y, int length) const {
    const std::vector<unsigned long> row = window->Row(y, x, length);
    std::vector<double> sum(3, 0);
    for (const unsigned long pixel : row)
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<double>((pixel >> (16 - 8 * c)) & 0xFF);
    for (double& channel : sum) channel /= std::max<std::size_t>(row.size(), 1);
    return sum;
  }

  /// `names` on the screen with a fault-free layout, each of `edges` drawn where the layout puts
  /// it (just inside its sides the pixels differ from just outside), then a finger's tap on
  /// `next` (none: no tap).
  void ExpectWhole(const std::string& what, const std::vector<std::string>& names,
                   const std::vector<std::string>& edges, const std::string& next = "") {
    const Json state = Settled(names, what);
    ASSERT_TRUE(state.is_object());
    static const std::vector<Stacked> cards{{"CoachCardSelect", "PlayerCardSelect"}};
    for (const std::string& fault : LayoutFaults(state["layout"], names, cards))
      ADD_FAILURE() << what << ": " << fault;
    for (const std::string& name : edges) {
      const Json* node = OnScreen(state, name);
      ASSERT_NE(node, nullptr) << name;
      const Json& r = (*node)["rect"];
      const int x = static_cast<int>(r[0].get<double>()), w = static_cast<int>(r[2].get<double>());
      const int y = static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2);
      const int strip = std::max(2, w * 3 / 100);
      const auto apart = [](const std::vector<double>& a, const std::vector<double>& b) {
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
      };
      if (x - 2 * strip >= 0) {
        EXPECT_GT(apart(Mean(x + strip, y, strip), Mean(x - 2 * strip, y, strip)), 45)
            << what << ": " << name << "'s left edge is not where the layout puts it";
      }
      if (x + w + 2 * strip <= window->Width()) {
        EXPECT_GT(apart(Mean(x + w - 2 * strip, y, strip), Mean(x + w + strip, y, strip)), 45)
            << what << ": " << name << "'s right edge is not where the layout puts it";
      }
    }
    if (next.empty()) return;
    const Json* target = OnScreen(state, next);
    ASSERT_NE(target, nullptr) << next << " to tap";
    const Json& r = (*target)["rect"];
    ASSERT_TRUE(window_test::Tap(*window,
                                 static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2),
                                 static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)));
  }

  /// How many pixels of the main menu card's flag corner (the right third of its top half) lie
  /// within 40 levels of `colour` on each channel.
  int FlagPixelsNear(const Json& state, unsigned long colour) const {
    const Json* card = OnScreen(state, "playerCard");
    if (!card) return -1;
    const Json& r = (*card)["rect"];
    const int x = static_cast<int>(r[0].get<double>() + r[2].get<double>() * 2 / 3);
    const int w = static_cast<int>(r[2].get<double>() / 3);
    const int y = static_cast<int>(r[1].get<double>()), h = static_cast<int>(r[3].get<double>());
    int near = 0;
    for (int row = y; row < y + h / 2; ++row)
      for (const unsigned long pixel : window->Row(row, x, w))
        near += window_test::Near(pixel, colour, 40);
    return near;
  }

  /// A finger's tap on the middle of `node`.
  void TapMiddle(const Json& node) {
    const Json& r = node["rect"];
    ASSERT_TRUE(window_test::Tap(*window,
                                 static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2),
                                 static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)));
  }

  std::unique_ptr<WindowGame> window;
};

TEST_P(WindowScreensTest, EveryScreenIsWholeAndNothingOverlaps) {
  window->Start();
  ExpectWhole("the main menu",
              {"buyPower", "buyBounce", "clothing", "football", "playerCard", "Settings", "Title",
               "TapHintText"},
              {"buyPower", "buyBounce", "clothing", "football"}, "clothing");
  ExpectWhole("the kit tab",
              {"clothingMenu", "faceMenu", "backNumberMenu", "mainMenu", "carousselTitle"},
              {"faceMenu", "backNumberMenu", "mainMenu"}, "backNumberMenu");
  ExpectWhole("the number tab", {"backNmbrInputField", "backNameInputField", "backNumberMenu"}, {},
              "mainMenu");
  ExpectWhole("the main menu again", {"playerCard", "board"}, {"board"}, "board");
  ExpectWhole("the board",
              {"BoardTitle", "BoardAllTime", "BoardThisWeek", "BoardClose", "BoardMessage"},
              {"BoardAllTime", "BoardThisWeek"}, "BoardClose");
  ExpectWhole("the main menu once more", {"playerCard"}, {}, "playerCard");
  ExpectWhole(
      "the player-card menu",
      {"mainMenu", "Settings", "PlayercardBGSelect", "CountrySelect", "share", "PlayerName"},
      {"PlayercardBGSelect", "share"}, "Settings");
  ExpectWhole("the settings", {"Music", "SoundEffects", "Haptics", "Close"}, {"Close"});
}

TEST_P(WindowScreensTest, ACountryChosenByFingerFliesItsFlagOnTheMainMenusCard) {
  constexpr unsigned long NetherlandsRed = 0xAE1C28, BelgiumYellow = 0xFDDA24;
  window->Start();
  Json state = Settled({"playerCard"}, "the main menu");
  ASSERT_TRUE(state.is_object());
  EXPECT_GT(FlagPixelsNear(state, NetherlandsRed), 20) << "the profile's own flag, drawn";
  EXPECT_LT(FlagPixelsNear(state, BelgiumYellow), 3);
  TapMiddle(*OnScreen(state, "playerCard"));
  state = Settled({"CountrySelect"}, "the player-card menu");
  ASSERT_TRUE(state.is_object());
  TapMiddle(*OnScreen(state, "CountrySelect"));
  state = Settled({"CountryButton"}, "the countries");
  ASSERT_TRUE(state.is_object());
  const Json* belgium = nullptr;
  for (const Json& label : state["layout"]["nodes"])
    if (label.value("text", "") == "Belgium")
      for (const Json& button : state["layout"]["nodes"]) {
        const auto& b = button["rect"];
        const double cx = label["rect"][0].get<double>() + label["rect"][2].get<double>() / 2;
        if (button["name"] == "CountryButton" && cx > b[0].get<double>() &&
            cx < b[0].get<double>() + b[2].get<double>())
          belgium = &button;
      }
  ASSERT_NE(belgium, nullptr) << "Belgium's button on the screen";
  TapMiddle(*belgium);
  state = Settled({"buyButton"}, "the confirmation");
  ASSERT_TRUE(state.is_object());
  TapMiddle(*OnScreen(state, "buyButton"));
  // The confirmation slides away and its backdrop fades; until it has gone it takes the taps.
  ASSERT_TRUE(
      window
          ->WaitFor([](const Json& s) { return s["screens"]["BuyItemPopupUIController"] == false; },
                    "the confirmation to close")
          .is_object());
  state = Settled({"mainMenu", "CountrySelect"}, "the player-card menu again");
  ASSERT_TRUE(state.is_object());
  TapMiddle(*OnScreen(state, "mainMenu"));
  state = Settled({"playerCard", "buyPower"}, "the main menu again");
  ASSERT_TRUE(state.is_object());
  EXPECT_GT(FlagPixelsNear(state, BelgiumYellow), 20) << "the new flag on the small card";
  EXPECT_LT(FlagPixelsNear(state, NetherlandsRed), 3);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowScreensTest, ::testing::ValuesIn(Shapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
