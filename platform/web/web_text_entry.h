// The phone's keyboard for the game's text fields (WebAssembly build). A phone raises its keyboard
// only for a page's own input element that a finger touched, so over every text field a tap could
// reach lies a real, visually hidden <input> of the page (numeric for a NUMBER field, as long as
// the field's limit allows): the finger lands on it, the phone's keyboard comes up, and what is
// typed flows into the game's field through the field's own character rules and limit (what it
// refuses is taken back out of the input as it is typed, so the next key still finds room). Done
// (Enter) or a tap elsewhere closes the keyboard. Keys typed into such an input never reach the
// game's own keyboard handling (platform/web/text_entry.js keeps them from it), so nothing is typed
// twice; on the desktop, typing into a field works as before.
//
// The page's events arrive between frames and are queued; a stage of frame step 1 applies them in
// order and then lays the inputs over the fields where they stand now.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"

class InputField;
class UISystem;

class WebTextEntry : public FrameStage {
 public:
  /// Adds its stage to frame step 1 (input), before the interface's pointer routing.
  WebTextEntry(Scene& scene, UISystem& ui);
  ~WebTextEntry() override;
  WebTextEntry(const WebTextEntry&) = delete;
  WebTextEntry& operator=(const WebTextEntry&) = delete;

  void RunStage(Scene& scene, float deltaTime) override;

  // --- called from the page's events (through the exported functions of the .cpp) ---
  /// The page's input `id` holds `value` now.
  void Typed(int id, std::string value);
  /// What the field under input `id` keeps of `value` (its own character rules and limit), asked
  /// as the page's input changes; valid until the next call.
  const std::string& Kept(int id, std::string_view value);
  /// The page's input `id` gained (true) or lost the focus.
  void Focused(int id, bool focused);

 private:
  struct Field {
    Handle<InputField> Widget;
    std::string Shown;     // the value the page's input was last given
    float Box[4] = {};     // where it was laid: fractions of the canvas (left, top, width, height)
    bool Placed = false;   // it lies over its field
    bool Focused = false;  // the page's input has the focus
  };
  struct Change {
    int Id;
    bool IsFocus;
    bool Focus;
    std::string Value;
  };

  /// Finds the interface's text fields (they are made with the scene and never later).
  void FindFields();
  void Apply(const Change& change);
  /// Lays `field`'s input over it where a tap could reach it, hides it where none could.
  void Place(int id, Field& field);

  Scene& scene;
  UISystem& ui;
  std::vector<Field> fields;
  std::vector<Change> pending;
  bool searched = false;
  std::string kept;  // Kept's answer, read by the page before the next call
};
