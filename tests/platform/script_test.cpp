// Scripted input: the parser's errors name the line and what is wrong; commands expand and sort
// into play order; playback feeds Input frame by frame (screen fractions from the top left, one
// pointer edge per frame), clicks named buttons through their checks, and types into fields.
#include "platform/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

TEST(ScriptParseTest, FaultsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* fault;  // expected in the error
  };
  const Case cases[] = {
      {"at 1 dwn 0.5 0.5", "test:1: unknown command \"dwn\""},
      {"at soon down 0.5 0.5", "test:1: time must be a number of seconds"},
      {"at -1 down 0.5 0.5", "test:1: time must be a number of seconds from 0 up, got \"-1\""},
      {"at 1 down 1.5 0.5", "test:1: x must be a screen fraction from 0 to 1, got \"1.5\""},
      {"at 1 down 0.5", "test:1: missing y"},
      {"at 1 down 0.5 0.5 7", "test:1: unexpected \"7\""},
      {"at 1 hold 0.5 0.5", "test:1: missing duration"},
      {"at 1 drag 0.1 0.5 0.9", "test:1: missing y1"},
      {"at 1 click", "test:1: missing the button's object name"},
      {"at 1 backspace two", "test:1: backspace count must be a whole number"},
      {"at 1", "test:1: missing the command"},
      {"tap 0.5 0.5", "test:1: expected \"at <seconds> <command> ...\""},
      {"# header\n\n   # indented comment\nat 2 up 0.5 nope",
       "test:4: y must be a screen fraction"},
      {"at 1 tap 0.5 0.5\r\nat 2 tap 0.5 x\r\n", "test:2: y must be"},
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, script, error, "test")) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << "for \"" << c.text << "\" got: " << error;
    // A script with an error yields no events, so a caller cannot play half of one by mistake.
    EXPECT_TRUE(script.Events.empty());
  }
  // Every bad line is reported, each on its own line.
  Script script;
  std::string error;
  EXPECT_FALSE(
      ParseScript("at 1 jump\nat 2 tap 0.5 0.5\nat x up 0 0\n", script, error, "moves.txt"));
  EXPECT_NE(error.find("moves.txt:1: unknown command \"jump\""), std::string::npos) << error;
  // The leading "\n" proves that the second message starts a line of its own.
  EXPECT_NE(error.find("\nmoves.txt:3: time must be"), std::string::npos) << error;
  EXPECT_EQ(error.find(":2:"), std::string::npos) << error;
}

TEST(ScriptParseTest, CommandsExpandAndRunInTimeOrder) {
  Script script;
  std::string error;
  // The lines are out of time order, so the parser has to sort them, while each event keeps the
  // line it came from.
  const char* text =
      "# a round of the game\n"
      "at 2.5 click Retry Button   # names may hold spaces\n"
      "at 0.5 hold 0.5 0.9 1.0\n"
      "at 0 tap 0.25 0.75\n"
      "at 3 drag 0.9 0.5 0.1 0.5 0.5\n"
      "at 4 type Ana#1   # the player's name\n"
      "at 4 backspace 3\n";
  ASSERT_TRUE(ParseScript(text, script, error)) << error;
  using K = ScriptEvent::EKind;
  // A hold from 0.5 for 1.0 s ends at 1.5, and a drag from 3 for 0.5 s ends at 3.5. The two events
  // of a tap share a time, as do DOWN and GLIDE of the drag, so events of equal time must stay in
  // the order they were made.
  const std::vector<std::pair<K, double>> expected = {
      {K::DOWN, 0}, {K::UP, 0},    {K::DOWN, 0.5}, {K::UP, 1.5}, {K::CLICK, 2.5},
      {K::DOWN, 3}, {K::GLIDE, 3}, {K::UP, 3.5},   {K::TYPE, 4}, {K::BACKSPACE, 4}};
  ASSERT_EQ(script.Events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(script.Events[i].Kind, expected[i].first) << i;
    EXPECT_DOUBLE_EQ(script.Events[i].Time, expected[i].second) << i;
  }
  EXPECT_EQ(script.Events[4].Text, "Retry Button");
  // Fifth in play order but from the second line of the text, since the comment above it counts as
  // a line.
  EXPECT_EQ(script.Events[4].Line, 2);
  EXPECT_EQ(script.Events[8].Text, "Ana#1")
      << "a '#' inside a word is text, after a space a comment";
  EXPECT_EQ(script.Events[9].Count, 3);
  // A GLIDE event carries the point where the drag ends.
  EXPECT_FLOAT_EQ(script.Events[6].End.x, 0.1f);
  EXPECT_DOUBLE_EQ(script.EndTime(), 4);
}

/// A scene with a UI system, a script player in front of it, and one button near the top.
class ScriptPlayerTest : public ::testing::Test {
 protected:
  ScriptPlayerTest() {
    // The tests provoke log messages on purpose. The destructor turns the echo back on for the
    // tests that follow.
    Debug::SetEcho(false);
    input.SetScreenSize(1000, 2000);
    input.RegisterOn(scene);
    RectTransform& canvas = CreateUIObject(scene, "Canvas", nullptr);
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    canvas.gameObject().AddComponent<Canvas>();
    RectTransform& rect = CreateUIObject(scene, "Settings", &canvas);
    rect.SetAnchors({0.5f, 1}, {0.5f, 1});  // top centre: y = 0.1 from the top in script terms
    rect.SetSizeDelta({400, 200});
    // The button's centre lies 200 px below the top of a screen 2000 px high, and 200 / 2000 gives
    // the 0.1 that the scripts tap at.
    rect.SetAnchoredPosition({0, -200});
    rect.gameObject().AddComponent<Image>();
    settings = &rect.gameObject().AddComponent<Button>();
    settings->AddListener([this] { ++clicks; });
  }
  ~ScriptPlayerTest() override { Debug::SetEcho(true); }

  /// Loads `text` (dropping what is left of the last script) and plays `frames` frames.
  void Run(const char* text, int frames) {
    std::string error;
    ASSERT_TRUE(player.Load(text, error, "play.txt")) << error;
    Step(frames);
  }
  // Adds one entry to `held` per frame, so held[5] is the state after the sixth frame. The list is
  // not cleared between scripts.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      scene.RunFrame(1.0f / 60);
      held.push_back(input.PointerHeld());
    }
  }

  LogCapture log;
  // The scene and the input must be declared before the UI system and the player, which take both
  // in their constructors.
  Scene scene;
  Input input;
  UISystem ui{scene, input};
  ScriptPlayer player{scene, input};
  Button* settings = nullptr;
  int clicks = 0;
  std::vector<bool> held;  // the pointer after each frame
};

TEST_F(ScriptPlayerTest, ATapIsADownAndAnUpInTwoFramesFromTheTop) {
  // 40 frames at 1/60 s make about 0.67 s, enough for both taps: the second starts at frame 30.
  Run("at 0.1 tap 0.5 0.1\nat 0.5 tap 0.5 0.9\n", 40);
  EXPECT_EQ(clicks, 1) << "the tap near the bottom misses the button at the top";
  // Frame 6 is the first at or past 0.1 s: down there, up in the next frame.
  EXPECT_FALSE(held[4]);
  EXPECT_TRUE(held[5]);
  EXPECT_FALSE(held[6]);
  EXPECT_TRUE(player.IsFinished());
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 200) << "y 0.9 from the top is 200 px from the bottom";
}

TEST_F(ScriptPlayerTest, HoldAndDragMoveThePointerOverTime) {
  // The release is due at 0.5 s, which is frame 30. The checks look at entries a frame or so to
  // either side, where rounding of the clock does not matter.
  Run("at 0 hold 0.2 0.2 0.5\n", 36);
  EXPECT_TRUE(held[10]);
  EXPECT_TRUE(held[28]);
  EXPECT_FALSE(held[30]) << "released at 0.5 s";
  Run("at 0.6 drag 0.0 0.5 1.0 0.5 1.0\n", 30);  // the clock runs on: now 66 frames, 1.1 s
  // Half way through the drag the pointer is half way across.
  EXPECT_TRUE(input.PointerHeld());
  // The drag runs from 0.6 s to 1.6 s, so 1.1 s is its middle: 0.5 of a width of 1000 px.
  EXPECT_NEAR(input.PointerPosition().x, 500, 1e-2);
  // 40 more frames bring the clock to about 1.77 s, past the end of the drag.
  Step(40);
  EXPECT_FALSE(input.PointerHeld());
  // The pointer must land on the end point itself, not on the last place it had while gliding.
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 1000);
}

TEST_F(ScriptPlayerTest, ClicksGoThroughTheButtonsChecks) {
  Run("at 0 click Settings\n", 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Lines().empty());

  settings->Interactable = false;
  // The clock already stands past 0 when a new script is loaded, so its "at 0" commands are due at
  // once.
  Run("at 0 click Settings\n", 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(
      log.ContainsFragment("play.txt:1: click \"Settings\": the button is not interactable"));

  settings->Interactable = true;
  // The raycaster sits on the canvas, the button's parent. With it off, a real tap could not reach
  // the button, so a scripted click must not either.
  settings->GetComponent<RectTransform>()
      ->ParentRect()
      ->GetComponent<GraphicRaycaster>()
      ->SetEnabled(false);
  Run("\n\nat 0 click Settings\n", 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.ContainsFragment("play.txt:3: click \"Settings\""));

  Run("at 0 click Nowhere\n", 2);
  EXPECT_TRUE(log.ContainsFragment("play.txt:1: click \"Nowhere\": no active button of that name"));
}

TEST_F(ScriptPlayerTest, AClickUnderABackdropIsRefusedUntilTheBackdropGoes) {
  // The higher sort order puts this canvas in front of the one with the button.
  Canvas& popup = Canvas::Create(scene, "Popup", 10);
  RectTransform& backdrop = CreateUIObject(scene, "fadeBG", popup.GetComponent<RectTransform>());
  // Anchors in opposite corners and a size delta of zero stretch the backdrop over its whole
  // parent.
  backdrop.SetAnchors({0, 0}, {1, 1});
  backdrop.SetSizeDelta({0, 0});
  backdrop.gameObject().AddComponent<Image>();  // a raycast target over the whole screen
  Run("\nat 0 click Settings\n", 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(log.ContainsFragment(
      "play.txt:2: click \"Settings\": a tap at its centre would reach \"fadeBG\" instead"));

  // The image stays where it is and stops taking hits, so the same click now gets through to the
  // button.
  backdrop.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);  // fading away
  Run("at 0 click Settings\n", 2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptPlayerTest, TypingGoesToTheFocusedField) {
  RectTransform& box =
      CreateUIObject(scene, "Name", settings->GetComponent<RectTransform>()->ParentRect());
  box.SetSizeDelta({600, 100});
  box.gameObject().AddComponent<Image>();
  auto& field = box.gameObject().AddComponent<InputField>();
  // The tap focuses the field and the rest edits it: "Zed", then "Ze", then "Zeko". A backspace
  // without a count removes one character.
  Run("at 0 tap 0.5 0.5\nat 0.2 type Zed\nat 0.3 backspace\nat 0.4 type ko\n", 40);
  EXPECT_EQ(field.GetText(), "Zeko");
}

TEST_F(ScriptPlayerTest, AFileThatCannotBeReadIsReportedByName) {
  std::string error;
  EXPECT_FALSE(player.LoadFile("/nonexistent/dir/moves.txt", error));
  EXPECT_NE(error.find("/nonexistent/dir/moves.txt"), std::string::npos) << error;

  const std::string path = ::testing::TempDir() + "script_test_moves.txt";
  {
    // The block closes the file, so its text is written out before LoadFile opens it.
    std::ofstream file(path);
    file << "at 0 tap 0.5 0.1\nat 1 wave\n";
  }
  EXPECT_FALSE(player.LoadFile(path, error));
  // For a file, the path takes the place of the script's name in front of the line number.
  EXPECT_NE(error.find(path + ":2: unknown command \"wave\""), std::string::npos) << error;
  std::remove(path.c_str());
}

}  // namespace
