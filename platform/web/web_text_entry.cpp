#include "platform/web/web_text_entry.h"

#include <emscripten/emscripten.h>  // EM_JS: the page's input elements; exports for their events

#include <cmath>

#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/system.h"

// clang-format off
// Lays the page's input `id` over the canvas's box (left, top, width, height in fractions of the
// canvas), making it on first use with its listeners.
EM_JS(void, PlacePageInput, (int id, double left, double top, double width, double height,
                             const char* value, int numeric, int maxLength), {
  var input = document.getElementById("longshot-text-" + id);
  if (!input) {
    input = document.createElement("input");
    input.id = "longshot-text-" + id;
    input.setAttribute("data-longshot-text", "");
    input.autocomplete = "off";
    input.spellcheck = false;
    input.setAttribute("autocorrect", "off");
    input.setAttribute("enterkeyhint", "done");
    // Visually hidden but a real target for the finger; 16px keeps phones from zooming in on it.
    input.style.cssText = "position:fixed;margin:0;padding:0;border:0;outline:0;opacity:0;" +
                          "background:transparent;color:transparent;caret-color:transparent;" +
                          "font-size:16px;z-index:2;-webkit-appearance:none;appearance:none";
    input.addEventListener("input", function() {
      // What the field refuses leaves the input at once, not at the next frame: a key typed
      // before then would otherwise find the input full (its maxlength) and be lost.
      var kept = Module.ccall("longshot_text_kept", "string", ["number", "string"], [id, input.value]);
      if (kept !== input.value) input.value = kept;
      Module.ccall("longshot_text_typed", null, ["number", "string"], [id, input.value]);
    });
    input.addEventListener("focus", function() {
      Module.ccall("longshot_text_focused", null, ["number", "number"], [id, 1]);
    });
    input.addEventListener("blur", function() {
      Module.ccall("longshot_text_focused", null, ["number", "number"], [id, 0]);
    });
    document.body.appendChild(input);
  }
  input.inputMode = numeric ? "numeric" : "text";
  input.type = "text";
  input.autocapitalize = numeric ? "off" : "words";
  if (numeric) input.pattern = "[0-9]*"; else input.removeAttribute("pattern");
  if (maxLength > 0) input.maxLength = maxLength; else input.removeAttribute("maxlength");
  var text = UTF8ToString(value);
  if (input.value !== text) input.value = text;
  var box = document.getElementById("canvas").getBoundingClientRect();
  input.style.left = (box.left + left * box.width) + "px";
  input.style.top = (box.top + top * box.height) + "px";
  input.style.width = (width * box.width) + "px";
  input.style.height = (height * box.height) + "px";
  input.style.display = "block";
});
EM_JS(void, HidePageInput, (int id), {
  var input = document.getElementById("longshot-text-" + id);
  if (!input) return;
  if (document.activeElement === input) input.blur();
  input.style.display = "none";
});
EM_JS(void, BlurPageInput, (int id), {
  var input = document.getElementById("longshot-text-" + id);
  if (input && document.activeElement === input) input.blur();
});
// clang-format on

namespace {
// The page's events reach the one entry of the page through these exports.
WebTextEntry* pageEntry = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void longshot_text_typed(int id, const char* value) {
  if (pageEntry && value) pageEntry->Typed(id, value);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* longshot_text_kept(int id, const char* value) {
  return pageEntry && value ? pageEntry->Kept(id, value).c_str() : value;
}

extern "C" EMSCRIPTEN_KEEPALIVE void longshot_text_focused(int id, int focused) {
  if (pageEntry) pageEntry->Focused(id, focused != 0);
}

WebTextEntry::WebTextEntry(Scene& s, UISystem& system) : scene(s), ui(system) {
  pageEntry = this;
  scene.AddStage(EFrameStage::INPUT, *this);
}

WebTextEntry::~WebTextEntry() {
  scene.RemoveStage(*this);
  for (int id = 0; id < static_cast<int>(fields.size()); ++id) HidePageInput(id);
  if (pageEntry == this) pageEntry = nullptr;
}

void WebTextEntry::Typed(int id, std::string value) {
  pending.push_back({id, false, false, std::move(value)});
}

const std::string& WebTextEntry::Kept(int id, std::string_view value) {
  const InputField* widget = id >= 0 && id < static_cast<int>(fields.size())
                                 ? fields[static_cast<std::size_t>(id)].Widget.Get()
                                 : nullptr;
  kept = widget ? widget->Limited(value) : std::string(value);
  return kept;
}

void WebTextEntry::Focused(int id, bool focused) { pending.push_back({id, true, focused, {}}); }

void WebTextEntry::FindFields() {
  // Under the canvases that are up, hidden panels included: a field's panel may start hidden.
  std::vector<Transform*> stack;
  for (Canvas* canvas : ui.Canvases().Canvases()) stack.push_back(&canvas->transform());
  searched = !stack.empty();
  while (!stack.empty()) {
    Transform* node = stack.back();
    stack.pop_back();
    if (InputField* field = node->gameObject().GetComponent<InputField>()) {
      Field entry;
      entry.Widget = field;
      fields.push_back(std::move(entry));
    }
    for (Transform* child : node->Children()) stack.push_back(child);
  }
}

void WebTextEntry::Apply(const Change& change) {
  if (change.Id < 0 || change.Id >= static_cast<int>(fields.size())) return;
  Field& field = fields[static_cast<std::size_t>(change.Id)];
  InputField* widget = field.Widget.Get();
  if (!widget) return;
  if (change.IsFocus) {
    field.Focused = change.Focus;
    if (change.Focus)
      ui.Focus(widget);  // the field shows its caret
    else if (ui.FocusedField() == widget)
      ui.Focus(nullptr);
    return;
  }
  // The field's own rules decide what it takes; the input is given back what it kept.
  widget->SetText(change.Value);
  if (widget->GetText() != change.Value) field.Shown.clear();
}

void WebTextEntry::Place(int id, Field& field) {
  InputField* widget = field.Widget.Get();
  const RectTransform* rect = widget ? widget->GetComponent<RectTransform>() : nullptr;
  const Vector2 screen = ui.ScreenSize();
  bool reachable = false;
  UIRect box;
  if (rect && widget->IsActiveAndEnabled() && widget->Interactable) {
    box = rect->ScreenRect();
    GameObject* hit = nullptr;
    reachable = ui.HitTest({box.X + box.Width / 2, box.Y + box.Height / 2}, &hit) &&
                hit == &widget->gameObject();
  }
  if (!reachable) {
    if (field.Placed) HidePageInput(id);
    field.Placed = false;
    return;
  }
  const float where[4] = {box.X / screen.x, 1 - (box.Y + box.Height) / screen.y,
                          box.Width / screen.x, box.Height / screen.y};
  bool moved = !field.Placed || field.Shown != widget->GetText();
  for (int i = 0; i < 4; ++i) moved = moved || std::fabs(where[i] - field.Box[i]) > 1e-4f;
  // Unchanged: left alone, so the text being typed keeps its caret.
  if (!moved) return;
  for (int i = 0; i < 4; ++i) field.Box[i] = where[i];
  field.Shown = widget->GetText();
  field.Placed = true;
  PlacePageInput(id, where[0], where[1], where[2], where[3], field.Shown.c_str(),
                 widget->Keyboard == EKeyboard::NUMBER, widget->CharacterLimit);
}

void WebTextEntry::RunStage(Scene&, float) {
  if (!searched) FindFields();
  std::vector<Change> changes;
  changes.swap(pending);
  for (const Change& change : changes) Apply(change);
  for (int id = 0; id < static_cast<int>(fields.size()); ++id) {
    Field& field = fields[static_cast<std::size_t>(id)];
    // A tap elsewhere in the game took the focus from the field: the keyboard goes too.
    if (field.Focused && ui.FocusedField() != field.Widget.Get()) {
      field.Focused = false;
      BlurPageInput(id);
    }
    Place(id, field);
  }
}
