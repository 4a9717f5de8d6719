#include "platform/web/web_canvas.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>              // the WebGL 2 context and typed text
#include <emscripten/emscripten.h>   // EM_JS: the page's size
#include <emscripten/html5.h>        // touches, the mouse, resizing, visibility
#include <emscripten/html5_webgl.h>  // the context's loss and return

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"

// The layout viewport in CSS pixels (what the canvas may fill).
EM_JS(double, PageWidth, (), { return document.documentElement.clientWidth || window.innerWidth; });
EM_JS(double, PageHeight, (),
      { return document.documentElement.clientHeight || window.innerHeight; });
// The page's safe-area insets in CSS pixels (left, bottom, right, top), as the shell's probe
// element takes them from env(safe-area-inset-*); zeros where the page has no probe.
// clang-format off
EM_JS(void, PageSafeArea, (float* insets), {
  var probe = document.getElementById("safe-area");
  var style = probe ? getComputedStyle(probe) : null;
  var px = function(value) { var n = parseFloat(value); return isFinite(n) && n > 0 ? n : 0; };
  var at = insets >> 2;
  HEAPF32[at] = style ? px(style.paddingLeft) : 0;
  HEAPF32[at + 1] = style ? px(style.paddingBottom) : 0;
  HEAPF32[at + 2] = style ? px(style.paddingRight) : 0;
  HEAPF32[at + 3] = style ? px(style.paddingTop) : 0;
});
// clang-format on

namespace {
constexpr const char* CanvasTarget = "#canvas";

std::string Utf8(unsigned int c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) return out;  // lone surrogates are not text
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

WebCanvas* Self(void* userData) { return static_cast<WebCanvas*>(userData); }

// Every touch listed as changed starts, moves or ends; the finger decides which one counts.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* userData) {
  WebCanvas* canvas = Self(userData);
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    const double x = touch.targetX, y = touch.targetY;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        canvas->PointerStart(touch.identifier, x, y);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        canvas->PointerMove(touch.identifier, x, y);
        break;
      default:  // end and cancel both lift the touch
        canvas->PointerEnd(touch.identifier, x, y);
        break;
    }
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* userData) {
  if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  WebCanvas* canvas = Self(userData);
  const double x = event->targetX, y = event->targetY;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) canvas->PointerStart(OneFinger::MouseId, x, y);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) canvas->PointerMove(OneFinger::MouseId, x, y);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) canvas->PointerEnd(OneFinger::MouseId, x, y);
  return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* userData) {
  Self(userData)->FitToPage();
  return EM_FALSE;
}

EM_BOOL OnOrientation(int, const EmscriptenOrientationChangeEvent*, void* userData) {
  Self(userData)->FitToPage();
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* userData) {
  Self(userData)->PageHidden(event->hidden);
  return EM_FALSE;
}

// True: the event's default is prevented, which is what asks the browser to give a lost context
// back.
EM_BOOL OnContextLost(int, const void*, void* userData) {
  Self(userData)->ContextLost(true);
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void* userData) {
  Self(userData)->ContextLost(false);
  return EM_TRUE;
}

void OnChar(GLFWwindow* window, unsigned int codepoint) {
  Self(glfwGetWindowUserPointer(window))->TypedText(codepoint);
}

void OnKey(GLFWwindow* window, int key, int, int action, int) {
  if (key == GLFW_KEY_BACKSPACE && (action == GLFW_PRESS || action == GLFW_REPEAT))
    Self(glfwGetWindowUserPointer(window))->Backspace();
}
}  // namespace

WebCanvas::WebCanvas(Input& in) : input(in) {}

WebCanvas::~WebCanvas() {
  emscripten_html5_remove_all_event_listeners();
  if (window) glfwDestroyWindow(window);
  glfwTerminate();
}

bool WebCanvas::Create() {
  if (!glfwInit()) {
    Debug::LogError("Web canvas: the page's canvas cannot be used");
    return false;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // The context is made at the size the page gives the canvas: a canvas resized after it has to
  // make its drawing buffer again.
  MeasurePage();
  window = glfwCreateWindow(drawingWidth, drawingHeight, "Longshot", nullptr, nullptr);
  if (!window) {
    Debug::LogError("Web canvas: this browser offers no WebGL 2");
    return false;
  }
  glfwMakeContextCurrent(window);
  // The browser's name for its renderer hides the device; where it offers the real one, the
  // renderer reads it to tell a software rasteriser (which draws without multisampling).
  emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                    "WEBGL_debug_renderer_info");
  glfwSetWindowUserPointer(window, this);
  glfwSetCharCallback(window, OnChar);
  glfwSetKeyCallback(window, OnKey);

  emscripten_set_touchstart_callback(CanvasTarget, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(CanvasTarget, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(CanvasTarget, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(CanvasTarget, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(CanvasTarget, this, EM_TRUE, OnMouse);
  // Moves and the release are heard on the whole window, so a drag that leaves the canvas
  // still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
  emscripten_set_orientationchange_callback(this, EM_FALSE, OnOrientation);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
  emscripten_set_webglcontextlost_callback(CanvasTarget, this, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(CanvasTarget, this, EM_FALSE, OnContextRestored);
  FitToPage();
  return true;
}

void WebCanvas::FitToPage() {
  MeasurePage();
  emscripten_set_element_css_size(CanvasTarget, cssWidth, cssHeight);
  // Setting a canvas's size, even to the one it has, makes its drawing buffer again.
  int width = 0, height = 0;
  emscripten_get_canvas_element_size(CanvasTarget, &width, &height);
  if (width != drawingWidth || height != drawingHeight)
    emscripten_set_canvas_element_size(CanvasTarget, drawingWidth, drawingHeight);
}

void WebCanvas::MeasurePage() {
  const double pageWidth = std::max(PageWidth(), 1.0), pageHeight = std::max(PageHeight(), 1.0);
  // A phone held upright fills the page; anything wider gets a centred portrait box.
  cssHeight = pageHeight;
  cssWidth = std::min(pageWidth, pageHeight * PortraitAspect);
  if (pageWidth / pageHeight <= PortraitAspect) cssWidth = pageWidth;
  double ratio = std::min(emscripten_get_device_pixel_ratio(), MaxPixelRatio);
  ratio = std::min(ratio, MaxLongSide / std::max(cssWidth, cssHeight));
  ratio = std::max(ratio, 0.25);
  drawingWidth = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  drawingHeight = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));

  // The page's insets, where they reach into the canvas's box (a portrait box on a wide page
  // stands clear of the sides), in drawing pixels.
  float page[4] = {};
  PageSafeArea(page);
  const double side = (pageWidth - cssWidth) / 2, scale = drawingWidth / cssWidth;
  const auto into = [&](double inset, double margin) {
    return static_cast<float>(std::max(0.0, inset - margin) * scale);
  };
  safeArea = {into(page[0], side), into(page[1], 0), into(page[2], side), into(page[3], 0)};
}

Vector2 WebCanvas::ToPixels(double cssX, double cssY) const {
  // The page measures top-down in CSS pixels; the game bottom-up in drawing pixels.
  const double x = cssX * drawingWidth / cssWidth;
  const double y = drawingHeight - cssY * drawingHeight / cssHeight;
  return {static_cast<float>(x), static_cast<float>(y)};
}

void WebCanvas::PointerStart(long id, double cssX, double cssY) {
  const Vector2 pixels = ToPixels(cssX, cssY);
  if (finger.Start(id, pixels)) pending.push_back({true, pixels});
}

void WebCanvas::PointerMove(long id, double cssX, double cssY) {
  const Vector2 pixels = ToPixels(cssX, cssY);
  if (finger.Move(id, pixels)) pending.push_back({true, pixels});
}

void WebCanvas::PointerEnd(long id, double cssX, double cssY) {
  const Vector2 pixels = ToPixels(cssX, cssY);
  if (finger.End(id, pixels)) pending.push_back({false, pixels});
}

void WebCanvas::PageHidden(bool hidden) {
  // A finger still down when the page goes away would stay pressed for ever: lift it.
  if (hidden && finger.ReleaseAll()) pending.push_back({false, finger.Position()});
  if (onHidden) onHidden(hidden);
}

void WebCanvas::ContextLost(bool lost) {
  if (lost && finger.ReleaseAll()) pending.push_back({false, finger.Position()});
  if (onContextLost) onContextLost(lost);
}

void WebCanvas::TypedText(unsigned int codepoint) { typed.push_back(codepoint); }
void WebCanvas::Backspace() { ++backspaces; }

void WebCanvas::RunStage(Scene&, float) {
  // Edges are applied in the order they came, so a tap that went down and up between two frames
  // still presses and releases. The finger is the page's pointer, kept apart from a script's.
  for (const PointerChange& change : pending)
    input.SetPointer(change.Held, change.Pixels, EPointerSource::MOUSE);
  pending.clear();
  for (const unsigned int codepoint : typed) input.AddTypedText(Utf8(codepoint));
  typed.clear();
  for (; backspaces > 0; --backspaces) input.AddBackspace();
  input.SetScreenSize(drawingWidth, drawingHeight);
  input.SetSafeArea(safeArea);
  if (attachedRenderer) attachedRenderer->SetScreenSize(drawingWidth, drawingHeight);
}
