// What a text field does with the typing the UI system feeds it: the limits, the caret's blink.
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/numbers.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

// Without a filter, text within the limit comes back as it is, with no decoding. Otherwise a
// refused character is skipped before it is counted: with a limit of 2 and a digits-only filter,
// "a1b23" gives "12".
std::string InputField::Limited(std::string_view text) const {
  if (!AcceptsCharacter &&
      (CharacterLimit <= 0 || Utf8Length(text) <= static_cast<std::size_t>(CharacterLimit)))
    return std::string(text);
  std::vector<char32_t> codes;
  DecodeUtf8(text, codes);
  std::string out;
  int kept = 0;
  for (char32_t c : codes) {
    if (CharacterLimit > 0 && kept >= CharacterLimit) break;
    if (AcceptsCharacter && !AcceptsCharacter(c)) continue;
    AppendUtf8(c, out);
    ++kept;
  }
  return out;
}

void InputField::SetTextWithoutNotify(std::string_view text) { value = Limited(text); }

void InputField::SetText(std::string_view text) {
  std::string next = Limited(text);
  // Compared after limiting, so a longer text that cuts down to the present value raises nothing.
  if (next == value) return;
  // Stored before the event, so a listener that calls GetText sees the new value.
  value = std::move(next);
  OnValueChanged.Invoke(value);
}

void InputField::TakeTyping(const std::string& typed, int backspaces) {
  if (typed.empty() && backspaces <= 0) return;
  std::string next = value;
  // Backspaces come off the old value first, which makes room for this frame's typing: at a limit
  // of 3, "abc" with one backspace and "d" becomes "abd".
  for (int i = 0; i < backspaces && !next.empty(); ++i) PopUtf8(next);
  if (!typed.empty()) {
    std::vector<char32_t> codes;
    DecodeUtf8(typed, codes);
    std::size_t length = Utf8Length(next);
    for (char32_t c : codes) {
      if (c < 0x20 || c == 0x7F) continue;  // control characters (enter, tab, escape) are not text
      if (AcceptsCharacter && !AcceptsCharacter(c)) continue;
      if (CharacterLimit > 0 && length >= static_cast<std::size_t>(CharacterLimit)) break;
      AppendUtf8(c, next);
      ++length;
    }
  }
  if (next == value) return;
  value = std::move(next);
  OnValueChanged.Invoke(value);
}

void InputField::Refresh(double time) {
  if (Text* text = TextComponent.Get()) {
    text->SetText(value);
    // Shown for the first 0.53 s of each 1.06 s: at time 2.0 the remainder is 0.94, so it is
    // hidden.
    text->caretVisible = focused && std::fmod(time, 1.06) < 0.53;  // blinks about once a second
  }
  if (Text* placeholder = Placeholder.Get()) placeholder->SetEnabled(value.empty());
}

void InputField::CollectInto(UINodeParts& parts) {
  // The first enabled field on the node wins; a disabled one leaves the slot open.
  if (!parts.Field && IsEnabled()) parts.Field = this;
}
