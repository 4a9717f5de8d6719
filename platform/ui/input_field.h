// InputField: a one-line text entry (the player's name). A tap focuses it; while focused it takes
// the text typed this frame and the backspaces from Input, shows a blinking caret, and raises
// OnValueChanged on every change. Component on a UI node with a Text child to show the value and
// an optional placeholder Text; the UI system feeds it in frame step 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/rect_transform.h"

class Text;

/// Listeners of a text value, called in the order they were added (on a copy: safe to edit).
class ValueChangedEvent {
 public:
  using Listener = std::function<void(const std::string&)>;
  int AddListener(Listener listener) {
    listeners.emplace_back(++lastId, std::move(listener));
    return lastId;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners.clear(); }
  void Invoke(const std::string& value) const {
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener(value);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners;
  int lastId = 0;
};

/// The on-screen keyboard a text field wants where a phone raises one (the browser's).
enum class EKeyboard { TEXT, NUMBER };

class InputField : public Behaviour, public UIPart {
 public:
  ValueChangedEvent OnValueChanged;
  Handle<Text> TextComponent;  // shows the value
  Handle<Text> Placeholder;    // shown while the value is empty and the field is not focused
  int CharacterLimit = 0;      // code points; 0: no limit
  /// Which characters the field takes (typed or set); others are dropped. Null: every character
  /// that is not a control character.
  bool (*AcceptsCharacter)(char32_t) = nullptr;
  bool Interactable = true;
  EKeyboard Keyboard = EKeyboard::TEXT;

  const std::string& GetText() const { return value; }
  /// Sets the value (cut to CharacterLimit); raises OnValueChanged when it changed.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  /// What the field would keep of `text`: the characters it takes, within its limit.
  std::string Limited(std::string_view text) const;
  bool IsFocused() const { return focused; }

  void CollectInto(UINodeParts& parts) override;
  void OnDisable() override { focused = false; }

 private:
  friend class UISystem;
  /// Applies a frame's typing: `typed` UTF-8 (control characters dropped), then `backspaces`.
  void TakeTyping(const std::string& typed, int backspaces);
  /// Shows the value or the placeholder, and the caret (blinking with `time`, seconds).
  void Refresh(double time);
  std::string value;
  bool focused = false;
};
