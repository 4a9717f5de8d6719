/*
 * Turns a text script of timed pointer, typing and button commands into input, played back against
 * the scene clock. ParseScript compiles the text line by line into events sorted by time, and the
 * player keeps an index to the next one due. In the input stage of each frame the player first
 * advances running glides, then issues the events that have come due, passing pointer and text
 * events to Input and button clicks to the UI system. Parsing is all or nothing, so a script with
 * one bad line yields no events. Positions stay screen fractions until the moment they are sent.
 */
#include "platform/script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/system.h"

namespace {

// Ceiling for LoadFile, 1048576 bytes; a file of exactly that size still loads.
constexpr std::size_t MaxScriptBytes = 1u << 20;

/// Splits off the first word of `rest` (spaces and tabs separate words).
std::string_view NextWord(std::string_view& rest) {
  // What remains in `rest` starts at the separator, not at the next word: "at 1.5 tap" gives "at"
  // and leaves " 1.5 tap". The "type" command relies on this to remove exactly one separating
  // space. With only blanks left, both the word and `rest` come back empty.
  std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  std::size_t end = rest.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = rest.size();
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

// Also drops '\r', so lines with Windows endings parse the same. The result is a view into the
// same text, not a copy.
std::string_view Trim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  const std::size_t end = s.find_last_not_of(" \t\r");
  return s.substr(start, end - start + 1);
}

/// A decimal number in the classic locale, whole word consumed and finite.
bool ParseNumber(std::string_view word, double& value) {
  if (word.empty()) return false;
  std::istringstream stream{std::string(word)};
  // The classic locale keeps '.' as the decimal point whatever the global locale is.
  stream.imbue(std::locale::classic());
  stream >> value;
  // The stream must be tested before peek: reading the last digit already hit the end, and peeking
  // then sets the fail bit. The peek rejects trailing characters, as in "1.5s".
  return stream && stream.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

bool ParseCount(std::string_view word, int& value) {
  double number = 0;
  // The range check comes before the cast, so the conversion cannot overflow. "2.5" fails the
  // floor test, while "1e3" passes as 1000. `value` is written only on success.
  if (!ParseNumber(word, number) || number < 1 || number > 1000 || number != std::floor(number))
    return false;
  value = static_cast<int>(number);
  return true;
}

/// The line without its comment: '#' at the start or after a space or tab.
std::string_view StripComment(std::string_view line) {
  // A '#' inside a word is kept, so "click a#b" names the button "a#b", but "type item #1" types
  // just "item".
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

// Reads one line's arguments from left to right, each method consuming its words from Rest. A
// method that returns false has stored the reason in Fault, so calls chained with && stop at the
// first problem and that one is reported.
struct LineParser {
  std::string_view Rest;
  std::string Fault;

  bool Coordinate(const char* name, float& value) {
    const std::string_view word = NextWord(Rest);
    double number = 0;
    if (word.empty())
      return Fail(std::string("missing ") + name + " (a screen fraction from 0 to 1)");
    if (!ParseNumber(word, number) || number < 0 || number > 1)
      return Fail(std::string(name) + " must be a screen fraction from 0 to 1, got \"" +
                  std::string(word) + "\"");
    value = static_cast<float>(number);
    return true;
  }
  bool Point(Vector2& p, const char* xName = "x", const char* yName = "y") {
    return Coordinate(xName, p.x) && Coordinate(yName, p.y);
  }
  bool Seconds(const char* name, double& value) {
    const std::string_view word = NextWord(Rest);
    if (word.empty()) return Fail(std::string("missing ") + name + " (seconds)");
    if (!ParseNumber(word, value) || value < 0)
      return Fail(std::string(name) + " must be a number of seconds from 0 up, got \"" +
                  std::string(word) + "\"");
    return true;
  }
  // Goes last in a chain, so that surplus arguments are an error and not silently ignored.
  bool End() {
    const std::string_view extra = Trim(Rest);
    if (!extra.empty()) return Fail("unexpected \"" + std::string(extra) + "\" after the command");
    return true;
  }
  bool Fail(std::string what) {
    Fault = std::move(what);
    return false;
  }
};

}  // namespace

// Returns true with events in time order, or false with `error` holding one "source:line: reason"
// entry per bad line. Parsing goes on after a fault so that one run reports them all. Blank and
// comment lines still count towards line numbers. Events copy their strings, so `text` need not
// outlive the call.
bool ParseScript(std::string_view text, Script& out, std::string& error, std::string_view source) {
  out.Source = std::string(source);
  out.Events.clear();
  error.clear();
  int lineNumber = 0;
  std::size_t position = 0;
  while (position <= text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    // The comment goes first, since cutting it can leave trailing blanks for Trim to remove.
    const std::string_view line = Trim(StripComment(raw));
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }

    LineParser p{line, {}};
    ScriptEvent event;
    event.Line = lineNumber;
    bool ok = true;
    const std::string_view at = NextWord(p.Rest);
    if (at != "at") {
      ok = p.Fail("expected \"at <seconds> <command> ...\", got \"" + std::string(line) + "\"");
    } else if (p.Seconds("time", event.Time)) {
      const std::string_view command = NextWord(p.Rest);
      using EKind = ScriptEvent::EKind;
      // Copies `event` so that every event made from one command carries its source line.
      const auto add = [&](EKind kind, double time, Vector2 where) {
        ScriptEvent e = event;
        e.Kind = kind;
        e.Time = time;
        e.Position = where;
        out.Events.push_back(e);
      };
      if (command == "down" || command == "move" || command == "up") {
        Vector2 where;
        ok = p.Point(where) && p.End();
        if (ok)
          add(command == "down" ? EKind::DOWN
              : command == "up" ? EKind::UP
                                : EKind::MOVE,
              event.Time, where);
      } else if (command == "tap") {
        Vector2 where;
        ok = p.Point(where) && p.End();
        if (ok) {
          add(EKind::DOWN, event.Time, where);
          add(EKind::UP, event.Time, where);  // held back to the next frame by the one-edge rule
        }
      } else if (command == "hold") {
        Vector2 where;
        double duration = 0;
        ok = p.Point(where) && p.Seconds("duration", duration) && p.End();
        if (ok) {
          add(EKind::DOWN, event.Time, where);
          add(EKind::UP, event.Time + duration, where);
        }
      } else if (command == "drag") {
        // A drag becomes three events. "at 2 drag 0.2 0.5 0.8 0.5 1" gives DOWN at 2 s at (0.2,
        // 0.5), a GLIDE from 2 s lasting 1 s, and UP at 3 s at (0.8, 0.5).
        Vector2 from, to;
        double duration = 0;
        ok = p.Point(from, "x0", "y0") && p.Point(to, "x1", "y1") &&
             p.Seconds("duration", duration) && p.End();
        if (ok) {
          add(EKind::DOWN, event.Time, from);
          ScriptEvent glide = event;
          glide.Kind = EKind::GLIDE;
          glide.Position = from;
          glide.End = to;
          glide.Duration = duration;
          out.Events.push_back(glide);
          add(EKind::UP, event.Time + duration, to);
        }
      } else if (command == "click") {
        // The name is the whole rest of the line, so it may contain spaces.
        const std::string_view name = Trim(p.Rest);
        if (name.empty()) {
          ok = p.Fail("missing the button's object name after \"click\"");
        } else {
          event.Kind = EKind::CLICK;
          event.Text = std::string(name);
          out.Events.push_back(event);
        }
      } else if (command == "type") {
        // The text is the rest of the line after one separating space, kept as written.
        std::string_view typed = p.Rest;
        if (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t'))
          typed.remove_prefix(1);
        while (!typed.empty() &&
               (typed.back() == '\r' || typed.back() == ' ' || typed.back() == '\t'))
          typed.remove_suffix(1);
        if (typed.empty()) {
          ok = p.Fail("missing the text after \"type\"");
        } else {
          event.Kind = EKind::TYPE;
          event.Text = std::string(typed);
          out.Events.push_back(event);
        }
      } else if (command == "backspace") {
        const std::string_view word = NextWord(p.Rest);
        event.Kind = EKind::BACKSPACE;
        // Without a number, Count keeps the default it has in ScriptEvent.
        if (!word.empty() && !ParseCount(word, event.Count))
          ok = p.Fail("backspace count must be a whole number from 1 to 1000, got \"" +
                      std::string(word) + "\"");
        else
          ok = p.End();
        if (ok) out.Events.push_back(event);
      } else if (command.empty()) {
        ok = p.Fail("missing the command after the time");
      } else {
        ok = p.Fail("unknown command \"" + std::string(command) +
                    "\" (expected down, move, up, tap, hold, drag, click, type or backspace)");
      }
    } else {
      // Seconds has already stored the fault.
      ok = false;
    }
    if (!ok) {
      if (!error.empty()) error += '\n';
      error += std::string(source) + ":" + std::to_string(lineNumber) + ": " + p.Fault;
    }
    if (end == text.size()) break;
  }
  if (!error.empty()) {
    out.Events.clear();
    return false;
  }
  // RunStage stops at the first event still in the future, so the list must be in time order;
  // lines may be written out of order, and a hold's UP can fall after later lines. The sort must
  // be stable, because a tap's DOWN and UP share one time and must not swap.
  std::stable_sort(out.Events.begin(), out.Events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.Time < b.Time; });
  return true;
}

// --- Player
// ---------------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(Scene& s, Input& i) : scene(&s), input(&i) {
  // The scene keeps plain pointers to this player, and the destructor uses the scene, so the scene
  // must outlive the player. The default stage order places playback after the window's events and
  // before the interface's pointer routing.
  s.SetService<ScriptPlayer>(this);
  s.AddStage(EFrameStage::INPUT, *this);
}

ScriptPlayer::~ScriptPlayer() {
  scene->RemoveStage(*this);
  // Clears the slot only if it still holds this player; another one may have registered since.
  if (scene->TryService<ScriptPlayer>() == this) scene->SetService<ScriptPlayer>(nullptr);
}

// Parses into a local script, so after a failure the current one carries on from where it was.
// Event times count from the scene's start, not from loading: a command at 3 s loaded at 10 s is
// due at once.
bool ScriptPlayer::Load(std::string_view text, std::string& error, std::string_view source) {
  Script parsed;
  if (!ParseScript(text, parsed, error, source)) return false;
  SetScript(std::move(parsed));
  return true;
}

bool ScriptPlayer::LoadFile(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open script file " + path;
    return false;
  }
  std::string text;
  char buffer[4096];
  // The last, short read sets the fail state but still delivers bytes, hence the gcount test.
  // Checking the size after each chunk stops an oversized file early.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (text.size() > MaxScriptBytes) {
      error = "script file " + path + " is over 1 MB; a script is a short list of commands";
      return false;
    }
  }
  return Load(text, error, path);
}

void ScriptPlayer::SetScript(Script s) {
  script = std::move(s);
  next = 0;
  glides.clear();
}

// Flips the vertical axis: a fraction of 0 maps to the full height and 1 maps to 0. At a height of
// 1080, y = 0.25 becomes 810.
Vector2 ScriptPlayer::ToPixels(Vector2 fraction) const {
  return {fraction.x * input->ScreenWidth(), (1 - fraction.y) * input->ScreenHeight()};
}

// Presses the button directly, without moving the pointer, but only when TapReach says a real tap
// would get there. Each failure logs a warning with the script line and returns, and playback
// moves on to the next event.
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

  // Glides run before the events, so a drag's final position is sent before its UP. A glide queued
  // below therefore first moves the pointer in the next frame.
  for (std::size_t i = 0; i < glides.size();) {
    const Glide& g = glides[i];
    // Progress from 0 to 1: a glide starting at 2 s and lasting 1 s is at 0.5 when the clock reads
    // 2.5 s. A zero duration jumps to the end instead of dividing by zero.
    const double f = g.Duration > 0 ? std::clamp((now - g.Start) / g.Duration, 0.0, 1.0) : 1.0;
    const Vector2 at = g.From + (g.To - g.From) * static_cast<float>(f);
    input->MovePointer(ToPixels(at));
    if (f >= 1)
      glides.erase(glides.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }

  bool changedHeld = false;  // at most one down or up per frame
  // After a long frame, several due events can run in this one call.
  while (next < script.Events.size() && script.Events[next].Time <= now) {
    const ScriptEvent& e = script.Events[next];
    using EKind = ScriptEvent::EKind;
    // Read afresh for each event, because the one before may have pressed or released the pointer.
    const bool holding = input->PointerHeldBy(EPointerSource::SCRIPT);
    // Only a real change counts: a DOWN while already held, or an UP while not held, does not use
    // up the frame's one edge.
    const bool edge = (e.Kind == EKind::DOWN && !holding) || (e.Kind == EKind::UP && holding);
    // For a tap, DOWN runs now and UP stays at `next` until the following frame, so this frame's
    // Update comes between press and release. Later events wait behind it even when they are due.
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
