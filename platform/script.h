// Scripted input: a timed list of pointer events, typing and button clicks, played into Input by a
// ScriptPlayer so headless runs and tests drive the real game (--script FILE). Owned by the
// application; a frame stage for EFrameStage::INPUT, registered before the UI system's input stage.
//
// The format, one command per line; blank lines and everything from a '#' that starts the line or
// follows a space are ignored:
//   at <seconds> down <x> <y>                  the pointer goes down
//   at <seconds> move <x> <y>                  the pointer moves (held or not)
//   at <seconds> up <x> <y>                    the pointer comes up
//   at <seconds> tap <x> <y>                   down, and up again in the next frame
//   at <seconds> hold <x> <y> <duration>       down, and up after <duration> seconds
//   at <seconds> drag <x0> <y0> <x1> <y1> <duration>
//                                              down at the first point, glides to the second over
//                                              <duration> seconds, then up there
//   at <seconds> click <object name>           clicks the active button of that name as a tap
//   would,
//                                              through its checks (interactable, canvas groups,
//                                              raycaster); a warning with the line number if it
//                                              cannot be clicked
//   at <seconds> type <text>                   types the rest of the line into the focused field
//   at <seconds> backspace [count]             presses backspace (once by default)
// <seconds> is game time since the scene began (scaled, as the frame loop counts it). x and y are
// fractions of the screen from 0 to 1 with (0, 0) at the TOP LEFT, as a phone reports touches
// (y grows downwards); they are turned into Input's pixels (origin bottom left) when played.
// Commands run in time order, equal times in line order; the pointer changes between held and
// released at most once per frame, so a tap's down and up are two frames the game can see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"

struct ScriptEvent {
  enum class EKind { DOWN, MOVE, UP, CLICK, TYPE, BACKSPACE, GLIDE };
  EKind Kind = EKind::MOVE;
  double Time = 0;      // game seconds
  Vector2 Position;     // screen fractions, (0, 0) top left
  Vector2 End;          // GLIDE: where it ends
  double Duration = 0;  // GLIDE: seconds
  std::string Text;     // CLICK: object name; TYPE: the text
  int Count = 1;        // BACKSPACE
  int Line = 0;         // 1-based line of the script that made it
};

struct Script {
  std::string Source = "script";    // the file name, for messages
  std::vector<ScriptEvent> Events;  // in the order they run
  /// Game time of the last event (0 for an empty script).
  double EndTime() const { return Events.empty() ? 0 : Events.back().Time; }
};

/// Parses the format above into `out` (in play order). On bad input returns false and fills
/// `error` with one line per fault, each "<source>:<line>: <what is wrong>"; `out` is then empty.
bool ParseScript(std::string_view text, Script& out, std::string& error,
                 std::string_view source = "script");

class ScriptPlayer : public FrameStage {
 public:
  static constexpr const char* MissingServiceHint =
      "construct a ScriptPlayer for the scene (app/game_world.cpp does)";
  ScriptPlayer(Scene& scene, Input& input);
  ~ScriptPlayer() override;
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  /// Parses and takes `text`; on error keeps the previous script and returns false with `error`.
  bool Load(std::string_view text, std::string& error, std::string_view source = "script");
  /// Reads a script file (at most 1 MB); the error names the file and, for bad lines, the line.
  bool LoadFile(const std::string& path, std::string& error);
  void SetScript(Script script);
  const Script& Current() const { return script; }

  /// Every event has been played.
  bool IsFinished() const { return next >= script.Events.size() && glides.empty(); }
  void RunStage(Scene& scene, float deltaTime) override;

 private:
  struct Glide {
    Vector2 From, To;
    double Start = 0, Duration = 0;
  };
  Vector2 ToPixels(Vector2 fraction) const;
  void Click(const ScriptEvent& event);

  Scene* scene;
  Input* input;
  Script script;
  std::size_t next = 0;
  std::vector<Glide> glides;
};
