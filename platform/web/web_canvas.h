// The page's canvas as the game's screen (WebAssembly build): a WebGL 2 context made through
// emscripten's GLFW, a portrait drawing size that follows the page's size and rotation at a capped
// device pixel ratio, its safe area (the page's env(safe-area-inset-*)), touches and the mouse as
// the one finger, typed text, the page's hiding and showing, and the context's loss and return. The
// web application owns one; it is a source stage of frame step 1 (input).
#pragma once

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/web/one_finger.h"

struct GLFWwindow;

class WebCanvas : public FrameStage {
 public:
  /// Device pixels per CSS pixel are capped here: a phone's 3x costs a software-rendered or
  /// low-end GPU its frame rate for little visible gain.
  static constexpr double MaxPixelRatio = 2.0;
  /// Nor is the canvas's longer side drawn at more pixels than this (the UI's reference height).
  static constexpr int MaxLongSide = 1920;
  /// Width / height of the portrait box on screens wider than that (desktop browsers, landscape).
  static constexpr double PortraitAspect = 9.0 / 16.0;

  /// `input` receives the pointer, screen size and typed text; it must outlive the canvas.
  explicit WebCanvas(Input& input);
  ~WebCanvas() override;
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  /// Makes the WebGL 2 context current and starts listening to the page. False, logged, when
  /// the browser has no WebGL 2.
  bool Create();

  /// Frame step 1: the pointer changes that arrived since the last frame, in order, then the size.
  void RunStage(Scene& scene, float deltaTime) override;
  /// Keeps `renderer`'s screen size equal to the canvas's drawing size.
  void AttachRenderer(Renderer* renderer) { attachedRenderer = renderer; }
  /// Called with true when the page is hidden and false when it shows again.
  void SetOnHidden(std::function<void(bool hidden)> listener) { onHidden = std::move(listener); }
  /// Called with true when the browser takes the WebGL context away (its GPU objects with it) and
  /// false when it gives it back, empty. The canvas asks the browser to give it back.
  void SetOnContextLost(std::function<void(bool lost)> listener) {
    onContextLost = std::move(listener);
  }

  const ScreenInsets& SafeArea() const { return safeArea; }
  int DrawingWidth() const { return drawingWidth; }
  int DrawingHeight() const { return drawingHeight; }

  // --- called from the page's event callbacks ---
  /// Fits the canvas to the page's current size (at start, resize and rotation).
  void FitToPage();
  /// A pointer change at CSS pixels relative to the canvas's top-left corner.
  void PointerStart(long id, double cssX, double cssY);
  void PointerMove(long id, double cssX, double cssY);
  void PointerEnd(long id, double cssX, double cssY);
  void PageHidden(bool hidden);
  void ContextLost(bool lost);
  void TypedText(unsigned int codepoint);
  void Backspace();

 private:
  struct PointerChange {
    bool Held;
    Vector2 Pixels;
  };
  Vector2 ToPixels(double cssX, double cssY) const;
  /// The canvas's box and drawing size, and its safe area, for the page as it is now.
  void MeasurePage();

  Input& input;
  Renderer* attachedRenderer = nullptr;
  GLFWwindow* window = nullptr;
  OneFinger finger;
  std::vector<PointerChange> pending;  // applied in order at the next frame's input step
  std::vector<unsigned int> typed;
  int backspaces = 0;
  int drawingWidth = 1080, drawingHeight = 1920;
  double cssWidth = 1, cssHeight = 1;
  ScreenInsets safeArea;  // drawing pixels of the canvas under a notch or a home indicator
  std::function<void(bool)> onHidden;
  std::function<void(bool)> onContextLost;
};
