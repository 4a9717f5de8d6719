/*
 * Turns a text script of timed commands into input for the game. ParseScript cuts the text into
 * lines, and ParseLine reads each line's time and hands the rest to the matching command parser,
 * which adds one or more events to the shared LineParser. The events are then sorted by time, so
 * playback needs only an index into the list. ScriptPlayer runs in the scene's INPUT stage and
 * feeds the events that have come due to Input, or to the UI for clicks, while drags in progress
 * live in a separate list of glides.
 */
#include "platform/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/log.h"
#include "platform/option_parser.h"
#include "platform/ui/button.h"
#include "platform/ui/system.h"
#include "platform/whole_file.h"

namespace {

// The limit LoadFile passes to ReadWholeFile; text given straight to Load is not measured against
// it.
constexpr std::size_t MaxScriptBytes = 1u << 20;

/// Splits off the first word of `rest` (spaces and tabs separate words).
std::string_view NextWord(std::string_view& rest) {
  std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  std::size_t end = rest.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = rest.size();
  const std::string_view word = rest.substr(start, end - start);
  // The separator stays at the front of `rest`. Type depends on this: after "type" and two spaces
  // it drops one space and keeps the other as text.
  rest.remove_prefix(end);
  return word;
}

// '\r' counts as blank here but not in NextWord, so trimming is what keeps a CRLF line ending off
// the last word.
std::string_view Trim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  const std::size_t end = s.find_last_not_of(" \t\r");
  return s.substr(start, end - start + 1);
}

/// The line without its comment: '#' at the start or after a space or tab.
std::string_view StripComment(std::string_view line) {
  // A '#' inside a word survives, as in "click Slot#2". One after a space starts a comment even
  // within the text of a type command.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

using EKind = ScriptEvent::EKind;

/// Reads one line's words after "at": its arguments, and the events the line makes.
struct LineParser {
  std::string_view Rest;
  ScriptEvent At;                 // the line's time and number, which its events start from
  std::vector<ScriptEvent> Made;  // the line's events
  std::string Fault;

  bool Coordinate(const char* name, float& value) {
    const std::string_view word = NextWord(Rest);
    if (word.empty())
      return Fail(std::string("missing ") + name + " (a screen fraction from 0 to 1)");
    const std::optional<double> number = ParseDecimalIn(word, 0, 1);
    if (!number)
      return Fail(std::string(name) + " must be a screen fraction from 0 to 1, got \"" +
                  std::string(word) + "\"");
    value = static_cast<float>(*number);
    return true;
  }
  // Stops at the first bad coordinate, so the fault names that one. Drag passes its own names to
  // tell its two points apart.
  bool Point(Vector2& p, const char* xName = "x", const char* yName = "y") {
    return Coordinate(xName, p.x) && Coordinate(yName, p.y);
  }
  bool Seconds(const char* name, double& value) {
    const std::string_view word = NextWord(Rest);
    if (word.empty()) return Fail(std::string("missing ") + name + " (seconds)");
    const std::optional<double> number = ParseDecimal(word);
    if (!number || *number < 0)
      return Fail(std::string(name) + " must be a number of seconds from 0 up, got \"" +
                  std::string(word) + "\"");
    value = *number;
    return true;
  }
  // Called last by commands with a fixed argument list, so "tap 0.5 0.5 1" is refused rather than
  // losing its extra word unnoticed.
  bool End() {
    const std::string_view extra = Trim(Rest);
    if (!extra.empty()) return Fail("unexpected \"" + std::string(extra) + "\" after the command");
    return true;
  }
  // Returns false so that a parser can record the fault and leave in one statement.
  bool Fail(std::string what) {
    Fault = std::move(what);
    return false;
  }
  /// An event of this line, `delay` seconds after its time.
  ScriptEvent& Add(EKind kind, Vector2 where = {}, double delay = 0) {
    // Starting from a copy of At gives the event its line number. The returned reference holds
    // only until the next Add, which may move the vector's storage.
    ScriptEvent& event = Made.emplace_back(At);
    event.Kind = kind;
    event.Time = At.Time + delay;
    event.Position = where;
    return event;
  }
};

// --- One parser per command, after "at <seconds> <command>".

template <EKind Kind>
bool PointerAt(LineParser& p) {
  Vector2 where;
  if (!p.Point(where) || !p.End()) return false;
  p.Add(Kind, where);
  return true;
}

// Both events carry the same time, so the stable sort in ParseScript is what keeps the press ahead
// of the release.
bool Tap(LineParser& p) {
  Vector2 where;
  if (!p.Point(where) || !p.End()) return false;
  p.Add(EKind::DOWN, where);
  p.Add(EKind::UP, where);  // held back to the next frame by the one-edge rule
  return true;
}

// "at 2 hold 0.5 0.5 1.5" presses at 2 s and releases at 3.5 s.
bool Hold(LineParser& p) {
  Vector2 where;
  double duration = 0;
  if (!p.Point(where) || !p.Seconds("duration", duration) || !p.End()) return false;
  p.Add(EKind::DOWN, where);
  p.Add(EKind::UP, where, duration);
  return true;
}

bool Drag(LineParser& p) {
  Vector2 from, to;
  double duration = 0;
  if (!p.Point(from, "x0", "y0") || !p.Point(to, "x1", "y1") || !p.Seconds("duration", duration) ||
      !p.End())
    return false;
  p.Add(EKind::DOWN, from);
  // Filled in before the next Add, which may invalidate `glide`. "at 1 drag 0.2 0.5 0.8 0.5 2"
  // gives a press and a glide at 1 s and a release at the end point at 3 s.
  ScriptEvent& glide = p.Add(EKind::GLIDE, from);
  glide.End = to;
  glide.Duration = duration;
  p.Add(EKind::UP, to, duration);
  return true;
}

bool Click(LineParser& p) {
  // The whole remainder is the name, so object names may contain spaces; that is why End is not
  // called.
  const std::string_view name = Trim(p.Rest);
  if (name.empty()) return p.Fail("missing the button's object name after \"click\"");
  p.Add(EKind::CLICK).Text = std::string(name);
  return true;
}

bool Type(LineParser& p) {
  // The text is the rest of the line after one separating space, kept as written.
  std::string_view typed = p.Rest;
  if (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == '\r' || typed.back() == ' ' || typed.back() == '\t'))
    typed.remove_suffix(1);
  if (typed.empty()) return p.Fail("missing the text after \"type\"");
  p.Add(EKind::TYPE).Text = std::string(typed);
  return true;
}

bool Backspace(LineParser& p) {
  const std::string_view word = NextWord(p.Rest);
  // A bare "backspace" means one; the upper bound also keeps the later cast to int in range.
  const std::optional<long long> count =
      word.empty() ? std::optional<long long>(1) : ParseWholeNumberIn(word, 1, 1000);
  if (!count)
    return p.Fail("backspace count must be a whole number from 1 to 1000, got \"" +
                  std::string(word) + "\"");
  if (!p.End()) return false;
  p.Add(EKind::BACKSPACE).Count = static_cast<int>(*count);
  return true;
}

struct ScriptCommand {
  std::string_view Name;
  bool (*Parse)(LineParser&);
};
// ParseLine searches this table by exact name. Its "unknown command" message lists the names by
// hand, so a new entry must be added there too.
constexpr ScriptCommand Commands[] = {
    {"down", PointerAt<EKind::DOWN>},
    {"move", PointerAt<EKind::MOVE>},
    {"up", PointerAt<EKind::UP>},
    {"tap", Tap},
    {"hold", Hold},
    {"drag", Drag},
    {"click", Click},
    {"type", Type},
    {"backspace", Backspace},
};

/// "at <seconds> <command> ...": its events in `p.Made`, or false with `p.Fault`.
bool ParseLine(LineParser& p) {
  // Kept because NextWord eats p.Rest, and the fault message quotes the whole line.
  const std::string_view line = p.Rest;
  if (NextWord(p.Rest) != "at")
    return p.Fail("expected \"at <seconds> <command> ...\", got \"" + std::string(line) + "\"");
  // The time goes into At before the command parser runs, since Add copies it from there.
  if (!p.Seconds("time", p.At.Time)) return false;
  const std::string_view command = NextWord(p.Rest);
  if (command.empty()) return p.Fail("missing the command after the time");
  for (const ScriptCommand& known : Commands)
    if (known.Name == command) return known.Parse(p);
  return p.Fail("unknown command \"" + std::string(command) +
                "\" (expected down, move, up, tap, hold, drag, click, type or backspace)");
}

}  // namespace

// Reads on past a bad line so that `error` lists each faulty line, one per row. A single fault
// leaves `out` with no events.
bool ParseScript(std::string_view text, Script& out, std::string& error, std::string_view source) {
  out.Source = std::string(source);
  out.Events.clear();
  error.clear();
  int lineNumber = 0;
  // `<=` lets the piece after the last newline count as a line, even an empty one; `start` then
  // becomes size + 1 and ends the loop. Empty text therefore gives a valid script without events.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(StripComment(text.substr(start, end - start)));
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    LineParser p{line, {}, {}, {}};
    p.At.Line = lineNumber;
    if (ParseLine(p)) {
      out.Events.insert(out.Events.end(), p.Made.begin(), p.Made.end());
    } else {
      if (!error.empty()) error += '\n';
      error += std::string(source) + ":" + std::to_string(lineNumber) + ": " + p.Fault;
    }
  }
  if (!error.empty()) {
    out.Events.clear();
    return false;
  }
  // Needed even when lines are written in time order: a hold at 2 s for 1.5 s releases after a
  // command at 3 s. Stability keeps events of equal time in written order.
  std::stable_sort(out.Events.begin(), out.Events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.Time < b.Time; });
  return true;
}

// --- Player
// ---------------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(Scene& s, Input& i) : scene(&s), input(&i) {
  // The scene keeps plain pointers to this player, so the destructor takes both back and the scene
  // must outlive it. The default stage order places it after the window's events and before the
  // interface's pointer routing.
  s.SetService<ScriptPlayer>(this);
  s.AddStage(EFrameStage::INPUT, *this);
}

ScriptPlayer::~ScriptPlayer() {
  scene->RemoveStage(*this);
  // Another player may have registered since; its entry is left alone.
  if (scene->TryService<ScriptPlayer>() == this) scene->SetService<ScriptPlayer>(nullptr);
}

bool ScriptPlayer::Load(std::string_view text, std::string& error, std::string_view source) {
  // Parsed into a local, so a script that fails to parse leaves the current one playing.
  Script parsed;
  if (!ParseScript(text, parsed, error, source)) return false;
  SetScript(std::move(parsed));
  return true;
}

bool ScriptPlayer::LoadFile(const std::string& path, std::string& error) {
  std::string text;
  if (const int failure = ReadWholeFile(path, text, MaxScriptBytes)) {
    error = failure == EFBIG
                ? "script file " + path + " is over 1 MB; a script is a short list of commands"
                : "cannot open script file " + path;
    return false;
  }
  return Load(text, error, path);
}

// Event times are scene time, not time since loading. A script set at 10 s finds its earlier
// events already due at the next stage.
void ScriptPlayer::SetScript(Script s) {
  script = std::move(s);
  next = 0;
  glides.clear();
}

Vector2 ScriptPlayer::ToPixels(Vector2 fraction) const {
  // Flips y: a script's 0 maps to the full screen height and 1 to zero. On a 1920 x 1080 screen
  // (0.25, 0.1) becomes (480, 972).
  return {fraction.x * input->ScreenWidth(), (1 - fraction.y) * input->ScreenHeight()};
}

// Presses the button directly instead of moving the pointer, so it first asks the UI whether a tap
// would reach it. A refusal logs a warning with the script line, and playback goes on.
void ScriptPlayer::Click(const ScriptEvent& event) {
  const std::string where =
      script.Source + ":" + std::to_string(event.Line) + ": click \"" + event.Text + "\": ";
  UISystem* ui = scene->TryService<UISystem>();
  if (!ui) {
    Debug::LogWarning(where + "no UI system in this scene");
    return;
  }
  Button* button = ui->FindButton(event.Text);
  if (!button) {
    Debug::LogWarning(where + "no active button of that name");
    return;
  }
  GameObject* covering = nullptr;
  switch (ui->TapReach(*button, &covering)) {
    case UISystem::ETapReach::REACHED:
      break;
    case UISystem::ETapReach::NOT_SHOWN:
    case UISystem::ETapReach::NOT_INTERACTABLE:
      Debug::LogWarning(
          where +
          "the button is not interactable (its own flag, a canvas group above it, or its "
          "raycaster is off)");
      return;
    case UISystem::ETapReach::COVERED:
      Debug::LogWarning(where + "a tap at its centre would reach " +
                        (covering ? "\"" + covering->Name() + "\"" : std::string("nothing")) +
                        " instead; a finger could not press it now");
      return;
  }
  button->Click();
}

void ScriptPlayer::RunStage(Scene& s, float) {
  const double now = s.Time().Time + 1e-9;  // a command at exactly this frame's time runs in it

  // Glides move before new events run, so a drag's last step comes ahead of its release. A glide
  // started below first moves on the next frame.
  for (std::size_t i = 0; i < glides.size();) {
    const Glide& g = glides[i];
    // A glide from 1 s lasting 2 s is a quarter done at 1.5 s: x from 0.2 to 0.8 gives 0.35. Zero
    // duration goes straight to the end and avoids the division.
    const double f = g.Duration > 0 ? std::clamp((now - g.Start) / g.Duration, 0.0, 1.0) : 1.0;
    const Vector2 at = g.From + (g.To - g.From) * static_cast<float>(f);
    input->MovePointer(ToPixels(at));
    // Erasing shifts the next glide into slot i, so the index advances only when nothing was
    // removed.
    if (f >= 1)
      glides.erase(glides.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }

  bool changedHeld = false;  // at most one down or up per frame
  while (next < script.Events.size() && script.Events[next].Time <= now) {
    const ScriptEvent& e = script.Events[next];
    using EKind = ScriptEvent::EKind;
    // Read afresh for each event, as the one before may have pressed or released the pointer.
    const bool holding = input->PointerHeldBy(EPointerSource::SCRIPT);
    const bool edge = (e.Kind == EKind::DOWN && !holding) || (e.Kind == EKind::UP && holding);
    // For a tap, the press runs now and the release stops the loop with `next` still on it, so it
    // runs next frame. Later events wait behind it even if due. A repeated down or up changes
    // nothing held and does not count.
    if (edge && changedHeld) break;  // the rest waits for the next frame, in order
    changedHeld = changedHeld || edge;
    switch (e.Kind) {
      case EKind::DOWN:
        input->SetPointer(true, ToPixels(e.Position));
        break;
      case EKind::UP:
        input->SetPointer(false, ToPixels(e.Position));
        break;
      case EKind::MOVE:
        input->MovePointer(ToPixels(e.Position));
        break;
      case EKind::GLIDE:
        // Starts from the scripted time, not the frame's, so a late frame does not push the
        // glide's end past its release.
        glides.push_back({e.Position, e.End, e.Time, e.Duration});
        break;
      case EKind::CLICK:
        Click(e);
        break;
      case EKind::TYPE:
        input->AddTypedText(e.Text);
        break;
      case EKind::BACKSPACE:
        for (int k = 0; k < e.Count; ++k) input->AddBackspace();
        break;
    }
    ++next;
  }
}
